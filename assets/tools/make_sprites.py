#!/usr/bin/env python3
"""Writes every picture of the game into assets/sprites/ (run from anywhere)."""
import sys

import creatures
import field
import arms
import ui
import backgrounds
import svgkit
import campaign_screens
import campaign_field
import campaign_troops

MODULES = [creatures, field, arms, ui, backgrounds, campaign_screens, campaign_field, campaign_troops]

if __name__ == "__main__":
    for m in MODULES:
        m.main()
    print(f"{len(svgkit.written)} pictures written", file=sys.stderr)
