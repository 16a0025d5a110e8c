"""Scenery props, blasts, puffs, coins and strikes of the hunting field."""
import math
import random

from svgkit import (OUT, circle, ellipse, flames, g, line, path, poly, rect, rot, save,
                    smooth, star_pts)


def shadow(cx, y, rx, op=0.2):
    return ellipse(cx, y, rx, rx * 0.14, fill="#000000", op=op)


# ---- tree: 260 x 420, trunk foot at (130, 415)
def tree(defs, i, burning=False, snow=False):
    s = [shadow(130, 414, 90)]
    bark = "#3b2a20" if burning else "#7a4e2c"
    s.append(path(f"M112,415 C116,340 118,300 104,250 L124,262 L128,200 L142,205 L140,262 L158,246 "
                  f"C144,300 146,350 150,415 Z", fill=bark, stroke=OUT, sw=4))
    blobs = [(130, 150, 92), (70, 200, 56), (190, 196, 58), (96, 96, 60), (166, 92, 58), (130, 50, 48)]
    leaf = ["#3d8a3a", "#4fa446", "#2f7330"] if not burning else ["#4a3a2a", "#5b4631", "#3a2e22"]
    if snow:  # a winter tree: dark needles under snow
        leaf = ["#eef4fb", "#ffffff", "#4f6b62"]
    for k, (x, y, r) in enumerate(blobs):
        s.append(circle(x, y, r, fill=leaf[2], stroke=OUT, sw=4))
    for k, (x, y, r) in enumerate(blobs):
        s.append(circle(x - r * 0.12, y - r * 0.12, r * 0.78, fill=leaf[0]))
    for x, y, r in ((110, 120, 22), (160, 70, 18), (80, 180, 16), (178, 170, 18), (128, 38, 14)):
        s.append(circle(x, y, r, fill=leaf[1]))
    if burning:
        for k, (x, y, r) in enumerate(blobs):
            s.append(flames(x, y + r * 0.5, r * 1.5, r * 1.5, i, k + 1, 4))
        s.append(flames(130, 412, 50, 90, i, 9, 3))
        # embers
        rnd = random.Random(i + 40)
        for _ in range(6):
            s.append(circle(rnd.uniform(40, 220), rnd.uniform(10, 260), rnd.uniform(2, 4), fill="#ffd84a"))
    return "".join(s)


# ---- grass patch: 240 x 90, foot at (120, 85)
def grass(defs, i, burning=False, snow=False):
    s = [shadow(120, 84, 110, 0.15)]
    rnd = random.Random(5)
    cols = ("#2f7330", "#4fa446", "#6cc04f") if not burning else ("#2b2018", "#4a3a2a", "#5d4a36")
    edge = "#1f4f22" if not burning else OUT
    if snow:  # dry winter reeds, frosted at the tips
        cols, edge = ("#8a7a5a", "#b3a27a", "#e6edf5"), "#5a4e38"
    # three rows of broad blades, the back row tallest and darkest
    for row, (n, hmul, col) in enumerate(((9, 1.0, cols[0]), (11, 0.8, cols[1]), (8, 0.55, cols[2]))):
        for k in range(n):
            t = (k + 0.5) / n
            x = 14 + t * 212 + rnd.uniform(-5, 5)
            h = (26 + 46 * math.sin(math.pi * t)) * hmul * rnd.uniform(0.8, 1.1)
            lean = rnd.uniform(-16, 16)
            w = 9 + 3 * row
            s.append(path(f"M{x - w:.1f},86 Q{x - w * 0.2 + lean * 0.3:.1f},{86 - h * 0.55:.1f} {x + lean:.1f},{86 - h:.1f} "
                          f"Q{x + w * 0.5 + lean * 0.2:.1f},{86 - h * 0.5:.1f} {x + w:.1f},86 Z", fill=col, stroke=edge, sw=2))
    if burning:
        s.append(flames(120, 86, 200, 70, i, 3, 7))
    return "".join(s)


# ---- boxes: 130 x 120, foot at (65, 115)
def woodbox(defs, i=0):
    s = [shadow(65, 114, 62), rect(8, 12, 114, 102, fill="#c58b4c", stroke=OUT, sw=4, rx=4)]
    for y in (40, 68, 96):
        s.append(line(10, y - 3, 120, y - 3, "#8c5a2b", 3))
    s.append(rect(8, 12, 114, 16, fill="#a8713a", stroke=OUT, sw=3))
    s.append(path("M14,108 L116,30 M14,30 L116,108", stroke="#8c5a2b", sw=8))
    s.append(path("M14,108 L116,30 M14,30 L116,108", stroke="#d9a463", sw=4))
    for x, y in ((16, 20), (114, 20), (16, 106), (114, 106)):
        s.append(circle(x, y, 3, fill=OUT))
    return "".join(s)


def woodbox_broken(defs, i):
    spread = [3, 10, 18][i]
    s = [shadow(65, 114, 62)]
    rnd = random.Random(11)
    for k in range(7):
        x = 20 + k * 15 + rnd.uniform(-4, 4)
        y = 100 - rnd.uniform(0, 20) - spread * rnd.uniform(0.2, 1.2)
        a = rnd.uniform(-60, 60) * (0.3 + i * 0.35)
        dx = (x - 65) * spread / 40
        s.append(g(rect(x - 22 + dx, y - 6, 44, 12, fill="#c58b4c" if k % 2 else "#a8713a", stroke=OUT, sw=3, rx=2),
                   rot(a, x + dx, y)))
    for k in range(8):
        a = k * 45 + 20
        r = 20 + spread * 1.4
        s.append(poly([(65 + r * math.cos(math.radians(a)), 70 + r * math.sin(math.radians(a))),
                       (65 + (r + 8) * math.cos(math.radians(a + 10)), 70 + (r + 8) * math.sin(math.radians(a + 10))),
                       (65 + (r + 3) * math.cos(math.radians(a + 22)), 70 + (r + 3) * math.sin(math.radians(a + 22)))],
                      fill="#d9a463", stroke=OUT, sw=1.5))
    return "".join(s)


def metalbox(defs, i=0):
    steel = defs.lin([(0, "#c7d0d8"), (0.5, "#8e9aa6"), (1, "#66717d")], 0, 0, 1, 1)
    s = [shadow(65, 114, 62), rect(8, 12, 114, 102, fill=steel, stroke=OUT, sw=4, rx=6),
         rect(20, 24, 90, 78, fill="none", stroke="#55606b", sw=4, rx=3),
         path("M20,63 L110,63 M65,24 L65,102", stroke="#55606b", sw=4)]
    for x, y in ((16, 20), (114, 20), (16, 106), (114, 106), (65, 63)):
        s.append(circle(x, y, 4, fill="#3d4650"))
    s.append(path("M14,18 L40,18", stroke="#ffffff", sw=3, op=0.7))
    return "".join(s)


def dat(defs, i=0, snow=False):
    """A heap of earth and stones the animals walk around."""
    s = [shadow(130, 104, 124, 0.18),
         path(smooth([(8, 106), (30, 70), (70, 48), (120, 34), (170, 40), (214, 58), (246, 84), (252, 106)], closed=False) + " Z",
              fill="#8a6a4a", stroke=OUT, sw=4),
         path(smooth([(40, 80), (90, 58), (140, 50), (190, 60), (160, 66), (100, 70)]), fill="#a4825c")]
    for x, y, rx, ry, c in ((62, 92, 26, 16, "#9aa0a4"), (150, 90, 34, 20, "#868d92"), (206, 96, 22, 12, "#a7adb1"),
                            (110, 100, 18, 10, "#7b8287")):
        s.append(ellipse(x, y, rx, ry, fill=c, stroke=OUT, sw=3))
        s.append(ellipse(x - rx * 0.3, y - ry * 0.4, rx * 0.35, ry * 0.25, fill="#ffffff", op=0.35))
    if snow:  # a cap of snow instead of green tufts
        s.append(path(smooth([(52, 60), (90, 44), (130, 36), (172, 42), (204, 56), (160, 58), (110, 54)]),
                      fill="#f4f8fc", stroke=OUT, sw=2))
        return "".join(s)
    for x in (30, 96, 180, 232):
        s.append(path(f"M{x},100 l-6,-18 M{x},100 l2,-22 M{x},100 l8,-16", stroke="#3d7a35", sw=3))
    return "".join(s)


def barrel(defs, i):
    """Red explosive barrel; a glint slides across it (4 frames)."""
    s = [shadow(50, 124, 44), rect(12, 10, 76, 114, fill="#c9302c", stroke=OUT, sw=4, rx=10)]
    for y in (30, 66, 102):
        s.append(rect(10, y - 4, 80, 8, fill="#8f1f1c", stroke=OUT, sw=2.5, rx=3))
    s.append(ellipse(50, 14, 36, 7, fill="#a52724", stroke=OUT, sw=3))
    # hazard sign
    s.append(poly([(50, 48), (66, 76), (34, 76)], fill="#ffd23c", stroke=OUT, sw=3))
    s.append(path("M50,56 L50,67", stroke=OUT, sw=3.5) + circle(50, 72, 2, fill=OUT))
    gx = [22, 38, 58, 76][i]
    s.append(rect(gx - 4, 16, 8, 104, fill="#ffffff", op=[0.55, 0.4, 0.3, 0.15][i], rx=4))
    return "".join(s)


# ---- blasts
def burst(cx, cy, r, t, seed, hot=("#fff3b0", "#ffc43a", "#f06a1c", "#b7321a")):
    """An explosion at time t (0..1): grows, then breaks into smoke."""
    rnd = random.Random(seed)
    s = []
    grow = min(1.0, 0.35 + t * 1.3)
    fade = max(0.0, (t - 0.45) / 0.55)
    # smoke puffs
    if t > 0.5:
        s.append(circle(cx, cy - t * r * 0.2, r * 0.45 * t, fill="#5b5350", op=0.5 * t))
    for k in range(9):
        a = k * 40 + rnd.uniform(-10, 10)
        d = r * (0.35 + 0.3 * t)
        pr = r * (0.22 + 0.18 * t) * rnd.uniform(0.85, 1.1)
        s.append(circle(cx + d * math.cos(math.radians(a)), cy + d * math.sin(math.radians(a)) - t * r * 0.2, pr,
                        fill="#5b5350", op=0.25 + 0.55 * t))
    if fade < 1:
        rr = r * grow * (1 - 0.5 * fade)
        s.append(poly(star_pts(cx, cy, rr, rr * 0.62, 10, rnd.uniform(0, 36)), fill=hot[3], stroke=OUT, sw=3,
                      op=1 - fade * 0.6))
        s.append(poly(star_pts(cx, cy, rr * 0.8, rr * 0.5, 8, rnd.uniform(0, 45)), fill=hot[2], op=1 - fade * 0.5))
        s.append(circle(cx, cy, rr * 0.48, fill=hot[1], op=1 - fade * 0.5))
        s.append(circle(cx, cy, rr * 0.26, fill=hot[0], op=1 - fade))
    return "".join(s)


def spr_no(defs, i):
    return burst(40, 40, 34, i / 3, 3)


def fireball(cx, cy, r, i, n, seed, hot=("#fff3b0", "#ffc43a", "#f06a1c", "#b7321a")):
    """A blast that keeps burning: its sub-images loop (the big blasts live
    longer than one pass of their strip)."""
    rnd = random.Random(seed)
    pulse = [0.78, 0.9, 1.0, 0.96, 0.88, 0.82][i % 6] if n == 6 else 0.85 + 0.15 * math.sin(i / n * 2 * math.pi)
    s = []
    for k in range(10):
        a = k * 36 + i * 12 + rnd.uniform(-8, 8)
        d = r * 0.62
        s.append(circle(cx + d * math.cos(math.radians(a)), cy + d * math.sin(math.radians(a)), r * 0.3 * rnd.uniform(0.85, 1.1),
                        fill="#5b5350", op=0.55))
    rr = r * pulse
    s.append(poly(star_pts(cx, cy, rr, rr * 0.64, 11, i * 9 + rnd.uniform(0, 30)), fill=hot[3], stroke=OUT, sw=3))
    s.append(poly(star_pts(cx, cy, rr * 0.8, rr * 0.52, 9, -i * 11), fill=hot[2]))
    s.append(circle(cx, cy, rr * 0.5, fill=hot[1]))
    s.append(circle(cx, cy, rr * 0.28 * (1.1 if i % 2 else 0.9), fill=hot[0]))
    return "".join(s)


def spr_die_no(defs, i):
    return fireball(130, 130, 112, i, 6, 8)


def spr_no_dan(defs, i):
    ring = circle(110, 110, 70 + 8 * (i % 3), stroke="#ffffff", sw=6, op=0.5)
    return ring + fireball(110, 110, 92, i, 6, 21, hot=("#ffffff", "#ffe066", "#ff5a1f", "#a3171a"))


def dust(defs, i):
    t = i / 4
    s = []
    rnd = random.Random(4)
    for k in range(6):
        x = 45 + (k - 2.5) * 11 * (1 + t)
        y = 58 - rnd.uniform(0, 10) - t * 26
        r = (9 + rnd.uniform(0, 5)) * (0.7 + t * 0.8)
        s.append(circle(x, y, r, fill="#c8b38c" if k % 2 else "#b09a74", op=0.9 - 0.7 * t))
    return "".join(s)


def blood(defs, i):
    rnd = random.Random(12)
    k = [0.6, 1.0, 1.2][i]
    s = [path(smooth([(40 + 20 * k * math.cos(a) * rnd.uniform(0.6, 1.3), 35 + 18 * k * math.sin(a) * rnd.uniform(0.6, 1.3))
                      for a in [j * math.pi / 6 for j in range(12)]]), fill="#b3121f", op=1 - 0.3 * i)]
    for j in range(7):
        a = j * 51
        d = 20 * k + 8
        s.append(circle(40 + d * math.cos(math.radians(a)), 35 + d * 0.8 * math.sin(math.radians(a)), 3 + rnd.uniform(0, 3),
                        fill="#c8202b", op=1 - 0.3 * i))
    return "".join(s)


def coin(defs, i, bonus=False):
    c = math.cos(i * math.pi / 6)
    w = max(4.0, 24 * abs(c))
    face = "#ffd23c" if not bonus else "#ffe98a"
    rim = "#d79a12" if not bonus else "#e0a60f"
    s = [ellipse(30, 30, w + 3, 25, fill=rim, stroke=OUT, sw=3),
         ellipse(30 - 2 * (1 if c > 0 else -1) * (1 - abs(c)), 30, w, 21, fill=face)]
    if abs(c) > 0.4:
        if bonus:
            s.append(g(poly(star_pts(30, 30, 14, 6), fill="#ff9a1f", stroke=OUT, sw=2), f"translate({30 * (1 - abs(c)):.1f},0) scale({abs(c):.2f},1)"))
        else:
            s.append(ellipse(30, 30, w * 0.55, 12, fill="none", stroke=rim, sw=3))
    s.append(ellipse(30 - w * 0.4, 20, w * 0.18, 5, fill="#ffffff", op=0.7))
    return "".join(s)


def bolt(defs, i):
    """Lightning from the top of the picture down to its foot at (60, 620)."""
    rnd = random.Random(30 + i)
    pts = [(60 + rnd.uniform(-30, 30), 0)]
    y = 0
    while y < 600:
        y += rnd.uniform(40, 70)
        pts.append((60 + rnd.uniform(-34, 34), min(y, 620)))
    pts[-1] = (60, 620)
    d = "M" + " L".join(f"{x:.1f},{yy:.1f}" for x, yy in pts)
    s = [path(d, stroke="#7a6cff", sw=30, op=0.3), path(d, stroke="#25306e", sw=16), path(d, stroke="#9fb4ff", sw=11),
         path(d, stroke="#ffffff", sw=5)]
    # a fork
    k = len(pts) // 2
    fx, fy = pts[k]
    d2 = f"M{fx:.1f},{fy:.1f} L{fx + 26:.1f},{fy + 50:.1f} L{fx + 16:.1f},{fy + 90:.1f}"
    s += [path(d2, stroke="#25306e", sw=10), path(d2, stroke="#9fb4ff", sw=6), path(d2, stroke="#ffffff", sw=2.5)]
    flash = [1.0, 0.8, 0.5][i]
    s.append(ellipse(60, 622, 58, 16, fill="#fff6b3", op=0.7 * flash))
    s.append(poly(star_pts(60, 616, 30, 12, 8), fill="#ffffff", op=flash))
    return "".join(s)


def shell(defs, i):
    """A shell bursting on the ground: a white flash under the streak it came
    down on, then fire (the strip loops over the shell's life)."""
    if i == 0:
        return (path("M60,0 L60,44", stroke="#ffffff", sw=8, op=0.6) +
                poly(star_pts(60, 64, 50, 20, 8), fill="#fff6b3", stroke=OUT, sw=2) + circle(60, 64, 16, fill="#ffffff"))
    return fireball(60, 64, 50, i, 4, 40)


def bell(defs, i=0):
    s = [path("M50,8 L50,20", stroke=OUT, sw=6), circle(50, 8, 6, fill="#c79a3a", stroke=OUT, sw=3),
         path("M18,86 C20,50 26,22 50,20 C74,22 80,50 82,86 L92,96 L8,96 Z", fill="#f2b52a", stroke=OUT, sw=4),
         path("M30,40 C32,32 38,28 44,27", stroke="#fff2b0", sw=5),
         rect(8, 90, 84, 8, fill="#d39418", stroke=OUT, sw=3, rx=3),
         circle(50, 102, 8, fill="#8c5a14", stroke=OUT, sw=3)]
    return "".join(s)


def shot(defs, i=0, hot=False):
    return (circle(8, 8, 7, fill="#ff6a1f" if hot else "#ffe066", stroke=OUT, sw=1.5) +
            circle(8, 8, 3, fill="#ffffff"))


def main():
    # Trees are drawn on a 260 x 420 board and shipped at 0.65 of it: near the
    # bottom of the view the perspective draws them at up to 1.5 times.
    save("spr_treeone", 170, 273, 1, lambda d, i: g(tree(d, i), "scale(0.65)"))
    save("spr_treeone_chay", 170, 273, 6, lambda d, i: g(tree(d, i, True), "scale(0.65)"))
    save("spr_grass", 240, 90, 1, lambda d, i: grass(d, i))
    # The snow field's own variants of the tree and the grass.
    save("spr_treeone_snow", 170, 273, 1, lambda d, i: g(tree(d, i, snow=True), "scale(0.65)"))
    save("spr_grass_snow", 240, 90, 1, lambda d, i: grass(d, i, snow=True))
    save("spr_grass_chay", 240, 90, 6, lambda d, i: grass(d, i, True))
    save("spr_woodenbox", 130, 120, 1, woodbox)
    save("spr_woodenbox_no", 130, 120, 3, woodbox_broken)
    save("spr_metalbox", 130, 120, 1, metalbox)
    save("spr_dat", 260, 110, 1, dat)
    save("spr_dat_snow", 260, 110, 1, lambda d, i: dat(d, i, snow=True))
    save("spr_thungno", 100, 130, 4, barrel)
    save("spr_no", 80, 80, 4, spr_no)
    save("spr_die_no", 260, 260, 6, spr_die_no)
    save("spr_no_dan", 220, 220, 6, spr_no_dan)
    save("spr_dust", 90, 70, 5, dust)
    save("spr_blood", 80, 70, 3, blood)
    save("spr_coin", 60, 60, 6, lambda d, i: coin(d, i))
    save("spr_coin_eat", 60, 60, 6, lambda d, i: coin(d, i, True))
    save("spr_bolt", 120, 640, 3, bolt)
    save("spr_shell", 120, 120, 4, shell)
    save("spr_chuong", 100, 110, 1, bell)
    save("spr_dan", 16, 16, 1, shot)
    save("spr_danno", 16, 16, 1, lambda d, i: shot(d, i, True))
