"""Small helpers for writing the game's SVG pictures.

Every picture is plain SVG that a minimal rasteriser can read: shapes, paths,
linear and radial gradients, fill/stroke/opacity and transforms given as
presentation attributes. No text, filters, masks, clip paths, patterns,
<use> or CSS.

A sprite with F sub-images is one horizontal strip: frame i is drawn in its
own coordinates (0..w, 0..h) and shifted right by i * w.
"""
import math
import os
import random

OUT = "#2b211c"  # the outline colour shared by every picture


def f(v):
    """Format a number compactly."""
    if isinstance(v, str):
        return v
    r = round(v, 1)
    if r == int(r):
        return str(int(r))
    return str(r)


def pc(v):
    return f"{round(v * 100, 1):g}%"


def attrs(fill=None, stroke=None, sw=None, op=None, extra=""):
    a = []
    if fill is not None:
        a.append(f'fill="{fill}"')
    if stroke is not None:
        a.append(f'stroke="{stroke}"')
        a.append('stroke-linejoin="round" stroke-linecap="round"')
    if sw is not None:
        a.append(f'stroke-width="{f(sw)}"')
    if op is not None and op < 1:
        a.append(f'opacity="{f(round(op, 3)) if op >= 0.1 else round(op, 3)}"')
    if extra:
        a.append(extra)
    return " ".join(a)


def path(d, fill="none", stroke=None, sw=None, op=None, extra=""):
    return f'<path d="{d}" {attrs(fill, stroke, sw, op, extra)}/>'


def circle(cx, cy, r, fill="none", stroke=None, sw=None, op=None, extra=""):
    return f'<circle cx="{f(cx)}" cy="{f(cy)}" r="{f(r)}" {attrs(fill, stroke, sw, op, extra)}/>'


def ellipse(cx, cy, rx, ry, fill="none", stroke=None, sw=None, op=None, rot=0, extra=""):
    t = f' transform="rotate({f(rot)} {f(cx)} {f(cy)})"' if rot else ""
    return (f'<ellipse cx="{f(cx)}" cy="{f(cy)}" rx="{f(rx)}" ry="{f(ry)}"{t} '
            f'{attrs(fill, stroke, sw, op, extra)}/>')


def rect(x, y, w, h, fill="none", stroke=None, sw=None, op=None, rx=0, extra=""):
    r = f' rx="{f(rx)}"' if rx else ""
    return (f'<rect x="{f(x)}" y="{f(y)}" width="{f(w)}" height="{f(h)}"{r} '
            f'{attrs(fill, stroke, sw, op, extra)}/>')


def poly(pts, fill="none", stroke=None, sw=None, op=None, closed=True, extra=""):
    p = " ".join(f"{f(x)},{f(y)}" for x, y in pts)
    tag = "polygon" if closed else "polyline"
    return f'<{tag} points="{p}" {attrs(fill, stroke, sw, op, extra)}/>'


def line(x1, y1, x2, y2, stroke=OUT, sw=3, op=None):
    return (f'<line x1="{f(x1)}" y1="{f(y1)}" x2="{f(x2)}" y2="{f(y2)}" '
            f'{attrs(None, stroke, sw, op)}/>')


def g(content, transform=None, op=None):
    t = f' transform="{transform}"' if transform else ""
    o = f' opacity="{f(op)}"' if op is not None and op < 1 else ""
    body = "".join(content) if isinstance(content, (list, tuple)) else content
    return f"<g{t}{o}>{body}</g>"


def rot(a, cx, cy):
    return f"rotate({f(a)} {f(cx)} {f(cy)})"


def stroke_line(pts, colour, width, outline=OUT, ow=3):
    """A thick round-capped polyline with a dark outline (drawn twice)."""
    p = " ".join(f"{f(x)},{f(y)}" for x, y in pts)
    a = f'<polyline points="{p}" fill="none" stroke="{outline}" stroke-width="{f(width + 2 * ow)}" stroke-linejoin="round" stroke-linecap="round"/>'
    b = f'<polyline points="{p}" fill="none" stroke="{colour}" stroke-width="{f(width)}" stroke-linejoin="round" stroke-linecap="round"/>'
    return a + b


def smooth(pts, closed=True):
    """Catmull-Rom through the points as cubic Beziers: a soft blob outline."""
    n = len(pts)
    if n < 3:
        return "M" + " L".join(f"{f(x)},{f(y)}" for x, y in pts)
    d = [f"M{f(pts[0][0])},{f(pts[0][1])}"]
    rng = range(n) if closed else range(n - 1)
    for i in rng:
        p0 = pts[(i - 1) % n] if closed or i > 0 else pts[0]
        p1 = pts[i]
        p2 = pts[(i + 1) % n]
        p3 = pts[(i + 2) % n] if closed or i + 2 < n else pts[-1]
        c1 = (p1[0] + (p2[0] - p0[0]) / 6, p1[1] + (p2[1] - p0[1]) / 6)
        c2 = (p2[0] - (p3[0] - p1[0]) / 6, p2[1] - (p3[1] - p1[1]) / 6)
        d.append(f"C{f(c1[0])},{f(c1[1])} {f(c2[0])},{f(c2[1])} {f(p2[0])},{f(p2[1])}")
    if closed:
        d.append("Z")
    return " ".join(d)


def star_pts(cx, cy, r1, r2, n=5, a0=-90):
    pts = []
    for i in range(2 * n):
        r = r1 if i % 2 == 0 else r2
        a = math.radians(a0 + i * 180 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def flame(cx, base, w, h, lean=0.0):
    """One tongue of flame standing on (cx, base)."""
    tipx = cx + lean * w
    return (f"M{f(cx - w / 2)},{f(base)} "
            f"C{f(cx - w * 0.55)},{f(base - h * 0.45)} {f(tipx - w * 0.2)},{f(base - h * 0.6)} {f(tipx)},{f(base - h)} "
            f"C{f(tipx + w * 0.25)},{f(base - h * 0.55)} {f(cx + w * 0.6)},{f(base - h * 0.4)} {f(cx + w / 2)},{f(base)} Z")


def flames(cx, base, spread, height, frame, seed, count=5):
    """A cluster of flickering flames; the frame index changes the flicker."""
    rnd = random.Random(seed * 97 + frame * 13)
    out = []
    for layer, (col, k) in enumerate((("#d8401c", 1.0), ("#f28a1e", 0.72), ("#ffd84a", 0.42))):
        for i in range(count):
            t = (i + 0.5) / count
            x = cx - spread / 2 + t * spread + rnd.uniform(-4, 4)
            hh = height * k * (0.55 + 0.45 * math.sin(math.pi * t)) * rnd.uniform(0.75, 1.15)
            ww = spread / count * 1.6 * (0.8 + 0.3 * k)
            out.append(path(flame(x, base, ww, hh, rnd.uniform(-0.35, 0.35)), fill=col))
    return "".join(out)


class Defs:
    """Gradients of one file (ids are local to the file)."""

    def __init__(self):
        self.items = []
        self.n = 0

    def lin(self, stops, x1=0, y1=0, x2=0, y2=1):
        self.n += 1
        gid = f"g{self.n}"
        s = "".join(f'<stop offset="{o:g}" stop-color="{c}"' +
                    (f' stop-opacity="{f(a)}"' if a < 1 else "") + "/>"
                    for o, c, *rest in stops for a in [rest[0] if rest else 1])
        # Fractions of the shape's box, written as percentages: some
        # rasterisers read bare numbers here as user units.
        self.items.append(f'<linearGradient id="{gid}" x1="{pc(x1)}" y1="{pc(y1)}" x2="{pc(x2)}" y2="{pc(y2)}">{s}</linearGradient>')
        return f"url(#{gid})"

    def rad(self, stops, cx=0.5, cy=0.5, r=0.5):
        self.n += 1
        gid = f"g{self.n}"
        s = "".join(f'<stop offset="{o:g}" stop-color="{c}"' +
                    (f' stop-opacity="{f(a)}"' if a < 1 else "") + "/>"
                    for o, c, *rest in stops for a in [rest[0] if rest else 1])
        self.items.append(f'<radialGradient id="{gid}" cx="{pc(cx)}" cy="{pc(cy)}" r="{pc(r)}">{s}</radialGradient>')
        return f"url(#{gid})"

    def svg(self):
        return f"<defs>{''.join(self.items)}</defs>" if self.items else ""


SPRITE_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "sprites")
written = []


def save(name, w, h, frames, draw, mirror=False):
    """Write sprite `name`: draw(defs, i) returns frame i's shapes."""
    defs = Defs()
    parts = []
    for i in range(frames):
        body = draw(defs, i)
        if mirror:
            t = f"translate({f(i * w + w)},0) scale(-1,1)"
        else:
            t = f"translate({f(i * w)},0)" if i else None
        parts.append(g(body, t))
    W = w * frames
    text = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{h}" '
            f'viewBox="0 0 {W} {h}">{defs.svg()}{"".join(parts)}</svg>\n')
    os.makedirs(SPRITE_DIR, exist_ok=True)
    with open(os.path.join(SPRITE_DIR, name + ".svg"), "w") as fh:
        fh.write(text)
    written.append(name)
