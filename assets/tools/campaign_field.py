"""The battlefield of the war-game modes: the marching player, gun post,
bullet, grenade, blood splash, base, flags, the move/stop buttons and the
three battlefield grounds (the troops are in campaign_troops.py)."""
import math
import random

from svgkit import OUT, circle, ellipse, g, line, path, poly, rect, save, smooth, stroke_line
from ui import GREEN, RED, button

KHAKI, KHAKI_DARK, SKIN = "#7d8a4a", "#5a6635", "#e0b08a"


def shadow(cx, y, rx, op=0.22):
    return ellipse(cx, y, rx, rx * 0.18, fill="#000000", op=op)


# ---- the marching player, seen from behind: 100 x 150, feet at (50, 150)
def player(defs, i):
    swing = [0, 1, 0, -1][i]
    s = [shadow(50, 146, 30)]
    for side, k in ((-1, swing), (1, -swing)):
        x = 50 + side * 11
        lift = max(0, k) * 8
        s.append(stroke_line([(x, 96), (x + side * 2, 122 - lift * 0.5), (x, 142 - lift)], KHAKI_DARK, 13, ow=3))
        s.append(ellipse(x, 143 - lift, 9, 5, fill=OUT))
    # pack and body
    s.append(rect(26, 48, 48, 56, fill=KHAKI, stroke=OUT, sw=4, rx=12))
    s.append(rect(32, 54, 36, 34, fill="#6b5a3a", stroke=OUT, sw=3, rx=6))
    s.append(path("M34,62 L66,62", stroke="#4d3f27", sw=3))
    # arms, the rifle over the right shoulder
    s.append(stroke_line([(28, 56), (22, 78 + swing * 4), (24, 96 + swing * 4)], KHAKI, 10, ow=3))
    s.append(stroke_line([(72, 56), (80, 72), (74, 84)], KHAKI, 10, ow=3))
    s.append(stroke_line([(84, 10), (72, 92)], "#3d3a36", 6, ow=2.5))
    s.append(rect(70, 60, 10, 22, fill="#7a4e2a", stroke=OUT, sw=2.5, rx=3))
    # head and helmet
    s.append(circle(50, 38, 13, fill=SKIN, stroke=OUT, sw=3.5))
    s.append(path("M32,38 Q32,14 50,14 Q68,14 68,38 Z", fill="#56663a", stroke=OUT, sw=4))
    s.append(path("M38,22 Q46,17 56,18", stroke="#ffffff", sw=3, op=0.35))
    return "".join(s)


# ---- gun post: 150 x 110, sandbags with a machine gun, foot at (75, 100)
def gun_post(defs, i=0):
    s = [shadow(75, 104, 70)]
    s.append(stroke_line([(75, 52), (112, 30)], "#2f302e", 8, ow=3))
    s.append(rect(58, 44, 30, 16, fill="#3d3f3c", stroke=OUT, sw=3, rx=3))
    for row, (y, n) in enumerate(((86, 5), (66, 4))):
        w = 130 / 5
        x0 = 75 - n * w / 2
        for k in range(n):
            s.append(ellipse(x0 + w * (k + 0.5), y, w * 0.56, 11, fill="#b89a68" if (k + row) % 2 else "#a88a5a",
                             stroke=OUT, sw=3))
    return "".join(s)


def enemy_bullet(defs, i=0):
    return circle(9, 9, 7, fill="#ffd23a", stroke=OUT, sw=2.5) + circle(7, 7, 2.5, fill="#ffffff", op=0.8)


def grenade(defs, i):
    s = [shadow(32, 58, 20), ellipse(32, 36, 20, 22, fill="#55663a", stroke=OUT, sw=3.5)]
    for y in (28, 38, 48):
        s.append(path(f"M14,{y} Q32,{y + 4} 50,{y}", stroke="#3d4a28", sw=2.5))
    s.append(rect(26, 8, 12, 8, fill="#8a8d90", stroke=OUT, sw=2.5, rx=2))
    s.append(path("M38,12 q10,-6 14,2", stroke=OUT, sw=3))
    spark = "#ffe066" if i == 0 else "#ff7a1a"
    s.append(circle(53, 12, 5 if i == 0 else 7, fill=spark, stroke=OUT, sw=2))
    return "".join(s)


def blood_splash(defs, i=0):
    """Red blots round the edges of the screen; the middle stays clear."""
    rnd = random.Random(7)
    s = [rect(0, 0, 1136, 640, fill="#b00018", op=0.18)]
    for _ in range(26):
        side = rnd.randrange(4)
        if side == 0:
            x, y = rnd.uniform(0, 1136), rnd.uniform(-20, 70)
        elif side == 1:
            x, y = rnd.uniform(0, 1136), rnd.uniform(570, 660)
        elif side == 2:
            x, y = rnd.uniform(-20, 90), rnd.uniform(0, 640)
        else:
            x, y = rnd.uniform(1046, 1156), rnd.uniform(0, 640)
        r = rnd.uniform(24, 70)
        pts = [(x + r * (0.7 + 0.5 * rnd.random()) * math.cos(a), y + r * (0.7 + 0.5 * rnd.random()) * math.sin(a))
               for a in [k * math.pi / 5 for k in range(10)]]
        s.append(path(smooth(pts), fill="#c0102a", op=0.75))
    return "".join(s)


def base(defs, i=0):
    """The home base: a bunker with a flag, 420 x 200, foot at (210, 200)."""
    wall = defs.lin([(0, "#a4a89a"), (1, "#6f7468")])
    s = [shadow(210, 194, 200, 0.25),
         path("M20,196 L40,96 L380,96 L400,196 Z", fill=wall, stroke=OUT, sw=5),
         rect(30, 82, 360, 22, fill="#8a8f82", stroke=OUT, sw=4, rx=6),
         rect(170, 130, 80, 66, fill="#3a3530", stroke=OUT, sw=4, rx=8)]
    for x in (80, 300):
        s.append(rect(x, 122, 46, 20, fill="#262320", stroke=OUT, sw=3, rx=4))
    for k in range(9):
        s.append(ellipse(48 + k * 41, 190, 22, 10, fill="#b89a68", stroke=OUT, sw=3))
    s.append(line(210, 82, 210, 10, OUT, 5))
    s.append(path("M212,12 L262,24 L212,38 Z", fill="#3f8f3a", stroke=OUT, sw=3))
    return "".join(s)


def flag(defs, i):
    """A flag flapping on its pole: 100 x 160, foot at (50, 160)."""
    wave = [0, 6, 0, -6][i]
    s = [shadow(50, 156, 20), line(50, 156, 50, 10, OUT, 6),
         path(f"M52,14 Q70,{10 + wave} 92,{18} Q80,{32 - wave} 92,{46} Q70,{40 + wave} 52,46 Z",
              fill="#d8352a", stroke=OUT, sw=3),
         circle(50, 10, 5, fill="#ffd23a", stroke=OUT, sw=2)]
    return "".join(s)


def arrow_up(cx, cy, s, colour="#ffffff"):
    k = s / 2
    return poly([(cx, cy - k), (cx + k, cy), (cx + k * 0.4, cy), (cx + k * 0.4, cy + k), (cx - k * 0.4, cy + k),
                 (cx - k * 0.4, cy), (cx - k, cy)], fill=colour, stroke=OUT, sw=3)


def stop_icon(cx, cy, s, colour="#ffffff"):
    k = s * 0.42
    return rect(cx - k, cy - k, 2 * k, 2 * k, fill=colour, stroke=OUT, sw=3, rx=4)


# ---- battlefield grounds
def strip(defs, i=0):
    """Dry field with tracks, repeating every 640 rows (two tiles)."""
    rnd = random.Random(3)
    s = [rect(0, 0, 1136, 1280, fill="#8f9a56")]
    tile = []
    for _ in range(40):
        x, y = rnd.uniform(0, 1136), rnd.uniform(20, 620)
        tile.append(ellipse(x, y, rnd.uniform(20, 70), rnd.uniform(8, 20), fill=rnd.choice(["#a0a862", "#7d8a4a", "#9c8a5a"]), op=0.7))
    for _ in range(10):
        x, y = rnd.uniform(40, 1096), rnd.uniform(40, 600)
        tile.append(ellipse(x, y, 26, 12, fill="#6d5a3a", op=0.6))
        tile.append(ellipse(x, y - 3, 18, 7, fill="#5a4a2e", op=0.6))
    for x in (400, 736):
        tile.append(rect(x - 14, 0, 28, 640, fill="#a08a5c", op=0.55))
    body = "".join(tile)
    s.append(body)
    s.append(g(body, "translate(0,640)"))
    return "".join(s)


def defend_field(defs, i=0):
    rnd = random.Random(5)
    s = [rect(0, 0, 1136, 1280, fill="#7f8a4c")]
    tile = []
    for _ in range(36):
        x, y = rnd.uniform(0, 1136), rnd.uniform(20, 620)
        tile.append(ellipse(x, y, rnd.uniform(20, 60), rnd.uniform(8, 18), fill=rnd.choice(["#94a05a", "#6f7a40", "#8c7a50"]), op=0.7))
    # a trench line the enemies come over
    tile.append(path("M0,300 Q284,280 568,300 T1136,300 L1136,330 Q852,350 568,330 T0,330 Z", fill="#5a4a2e", op=0.8))
    body = "".join(tile)
    s.append(body)
    s.append(g(body, "translate(0,640)"))
    return "".join(s)


def arena(defs, i=0):
    sky = defs.lin([(0, "#9cc8e8"), (1, "#dfeef5")])
    s = [rect(0, 0, 1136, 260, fill=sky),
         path("M0,260 L120,170 L260,230 L420,140 L600,220 L760,150 L920,230 L1136,160 L1136,260 Z", fill="#7d8f9a", stroke=OUT, sw=3),
         rect(0, 256, 1136, 384, fill="#a08a5c"),
         ellipse(568, 450, 520, 150, fill="#b89a68", stroke=OUT, sw=4),
         ellipse(568, 450, 440, 110, fill="#c4a676")]
    for k in range(14):
        s.append(rect(k * 84 - 10, 236, 70, 30, fill="#8a8f82", stroke=OUT, sw=3, rx=6))
    return "".join(s)


def main():
    save("spr_player", 100, 150, 4, player)
    save("spr_sungmay", 150, 110, 1, gun_post)
    save("spr_dan_enemy", 18, 18, 1, enemy_bullet)
    save("spr_grenade", 64, 64, 2, grenade)
    save("spr_toemau", 1136, 640, 1, blood_splash)
    save("spr_base1", 420, 200, 1, base)
    save("spr_show", 100, 160, 4, flag)
    save("spr_movebutt", 150, 64, 1, button(150, 64, GREEN, arrow_up, "GO", 22))
    save("spr_stopbutt", 150, 64, 1, button(150, 64, RED, stop_icon, "STOP", 22))
    # invisible markers: the spawners and the line that halts them
    save("spr_spawn", 32, 32, 1, lambda d, i: circle(16, 16, 14, fill="#ff00ff", op=0.5))
    save("spr_chanenemy", 1136, 40, 1, lambda d, i: rect(0, 0, 1136, 40, fill="#ff00ff", op=0.3))
    # the goal: a chequered line across the strip
    save("spr_goal", 1136, 60, 1, lambda d, i: rect(0, 18, 1136, 24, fill="#ffffff", stroke=OUT, sw=3) +
         "".join(rect(k * 48, 18 + (k % 2) * 12, 24, 12, fill=OUT) for k in range(24)) +
         "".join(rect(k * 48 + 24, 18 + ((k + 1) % 2) * 12, 24, 12, fill=OUT) for k in range(24)))
    save("spr_strip", 1136, 1280, 1, strip)
    save("spr_defend_field", 1136, 1280, 1, defend_field)
    save("spr_arena", 1136, 640, 1, arena)
