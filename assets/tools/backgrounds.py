"""The four field backgrounds and the screen backgrounds.

Fields are 5120 x 800 with the horizon high (about y = 45): the animals walk
from y = 50 (far, small) down to y = 700 (near, large), so the ground fills
almost the whole picture and its details grow toward the bottom.
"""
import math
import random

from svgkit import OUT, circle, ellipse, g, path, poly, rect, save, smooth
from ui import letters, text_width

W, H = 5120, 800
HORIZON = 46

MOODS = {
    # sky top, sky bottom, far hills, far ground, near ground, tuft dark, tuft light, sun
    "spr_field1": dict(sky=("#f3a7a0", "#ffe0b8"), hills="#b7a9c8", far="#b9d6a8", near="#4f9a44",
                       tuft=("#3c7d36", "#7cc262"), sun=("#fff3c4", 900, 34, 30), clouds="#ffd6c8", bands="#5aa64c"),
    "spr_field2": dict(sky=("#4a9de0", "#bfe4ff"), hills="#8fb6c8", far="#b4d98a", near="#4aa23a",
                       tuft=("#2f7d2a", "#86cc55"), sun=("#ffffff", 3400, 18, 24), clouds="#ffffff", bands="#56b046"),
    "spr_field3": dict(sky=("#5a4a8a", "#ffa860"), hills="#6a5078", far="#c8b070", near="#8a8a3a",
                       tuft=("#5a5a22", "#c0a850"), sun=("#ffcf6a", 2200, 44, 44), clouds="#f08a70", bands="#9a963f"),
    "spr_field4": dict(sky=("#9fb3cc", "#e6eef8"), hills="#b9c8da", far="#eef3fa", near="#dfe8f4",
                       tuft=("#8fa4bd", "#ffffff"), sun=("#ffffff", 1500, 26, 22), clouds="#f4f8ff", bands="#d2dded",
                       snow=True),
}


def skyline(rnd, base, amp, step, wiggle):
    pts = [(0, base)]
    x = 0
    while x < W:
        x = min(W, x + rnd.uniform(step * 0.6, step * 1.4))
        pts.append((x, base - amp * (0.4 + 0.6 * abs(math.sin(x / (step * 3.1)))) + rnd.uniform(-wiggle, wiggle)))
    return pts


def field(name, m):
    def draw(defs, i=0):
        rnd = random.Random(name)
        s = []
        s.append(rect(0, 0, W, 90, fill=defs.lin([(0, m["sky"][0]), (1, m["sky"][1])])))
        col, sx, sy, sr = m["sun"]
        s.append(circle(sx, sy, sr * 2.2, fill=col, op=0.25) + circle(sx, sy, sr, fill=col))
        for k in range(14):  # thin clouds
            cx, cy = rnd.uniform(0, W), rnd.uniform(8, 30)
            s.append(ellipse(cx, cy, rnd.uniform(60, 160), rnd.uniform(4, 8), fill=m["clouds"], op=0.7))
        far = skyline(rnd, HORIZON - 2, 26, 180, 4)
        s.append(path("M" + " L".join(f"{x:.0f},{y:.0f}" for x, y in far) + f" L{W},{HORIZON + 6} L0,{HORIZON + 6} Z",
                      fill=m["hills"]))
        if m.get("snow"):
            for x, y in far[1:-1:3]:
                s.append(poly([(x - 22, y + 10), (x, y), (x + 22, y + 10)], fill="#ffffff", op=0.9))
        # a row of far trees on the horizon
        tree = "#6f8a9a" if m.get("snow") else m["tuft"][0]
        x = 0
        while x < W:
            x += rnd.uniform(30, 140)
            h = rnd.uniform(8, 18)
            s.append(ellipse(x, HORIZON - h * 0.4, h * 0.7, h * 0.7, fill=tree, op=0.75))
        s.append(rect(0, HORIZON, W, H - HORIZON, fill=defs.lin([(0, m["far"]), (0.45, m["near"]), (1, m["near"])])))
        # mown stripes that widen toward the viewer
        n = 16
        for k in range(0, n, 2):
            y0 = HORIZON + (H - HORIZON) * (k / n) ** 1.7
            y1 = HORIZON + (H - HORIZON) * ((k + 1) / n) ** 1.7
            s.append(rect(0, y0, W, y1 - y0, fill=m["bands"], op=0.35))
        dark, light = m["tuft"]
        # haze over the distance
        s.append(rect(0, HORIZON, W, 110, fill=defs.lin([(0, m["sky"][1], 0.55), (1, m["sky"][1], 0)])))
        # bushes and small trees in the middle distance, sized by how far they stand
        for k in range(46):
            y = rnd.uniform(HORIZON + 12, 190)
            x = rnd.uniform(0, W)
            sz = (y - HORIZON + 14) * 0.24
            if m.get("snow"):
                s.append(poly([(x, y - sz * 2.2), (x - sz * 0.8, y), (x + sz * 0.8, y)], fill="#5f7f8a") +
                         poly([(x, y - sz * 2.2), (x - sz * 0.4, y - sz * 1.1), (x + sz * 0.4, y - sz * 1.1)], fill="#ffffff"))
            else:
                for j in range(3):
                    s.append(circle(x + (j - 1) * sz * 0.8, y - sz * (0.6 + 0.3 * (j == 1)), sz * (0.7 + 0.25 * (j == 1)),
                                    fill=dark if j != 1 else m["tuft"][0]))
                s.append(circle(x - sz * 0.2, y - sz * 1.1, sz * 0.35, fill=light, op=0.6))
        # tufts, flowers or snow drifts: few and small far away, larger near
        dark, light = m["tuft"]
        for k in range(420):
            t = rnd.random() ** 0.8
            y = HORIZON + 8 + t * (H - HORIZON - 8)
            x = rnd.uniform(0, W)
            sz = 2 + (y - HORIZON) * 0.045
            if m.get("snow"):
                s.append(ellipse(x, y, sz * 3, sz * 0.8, fill="#ffffff", op=0.9) +
                         ellipse(x + sz, y + sz * 0.5, sz * 2.5, sz * 0.5, fill="#b8c8dc", op=0.6))
                continue
            c = dark if k % 3 else light
            s.append(path(f"M{x - sz:.0f},{y:.0f} L{x - sz * 0.6:.0f},{y - sz * 2.2:.0f} L{x:.0f},{y - sz * 0.4:.0f} "
                          f"L{x + sz * 0.3:.0f},{y - sz * 2.8:.0f} L{x + sz * 0.6:.0f},{y - sz * 0.4:.0f} "
                          f"L{x + sz * 1.2:.0f},{y - sz * 2:.0f} L{x + sz:.0f},{y:.0f} Z", fill=c))
            if k % 11 == 0 and name != "spr_field3":
                # a small flower: five petals round a dot, kept small so it
                # never reads as a coin
                r = min(7.0, 1 + sz * 0.18)
                fx, fy = x + sz * 2, y - sz * 1.2
                petal = "#ffffff" if k % 2 else "#f4a6c8"
                for a in range(0, 360, 72):
                    s.append(circle(fx + r * math.cos(math.radians(a)), fy + r * math.sin(math.radians(a)), r * 0.6, fill=petal))
                s.append(circle(fx, fy, r * 0.45, fill="#f0b323"))
        # stones near the viewer
        for k in range(26):
            y = rnd.uniform(420, 790)
            x = rnd.uniform(0, W)
            sz = (y - HORIZON) * 0.03
            s.append(ellipse(x, y, sz * 2, sz, fill="#8d8f8a" if not m.get("snow") else "#9fb0c4", stroke=OUT, sw=1.5) +
                     ellipse(x - sz * 0.6, y - sz * 0.4, sz * 0.7, sz * 0.3, fill="#ffffff", op=0.35))
        return "".join(s)
    return draw


# ---- screens (1136 x 640)
def landscape(defs, sky, hills, ground, rnd, w=1136):
    s = [rect(0, 0, w, 640, fill=defs.lin([(0, sky[0]), (1, sky[1])]))]
    for base, col, amp in ((380, hills[0], 90), (450, hills[1], 60)):
        pts = [(0, base)]
        x = 0
        while x < w:
            x = min(w, x + rnd.uniform(60, 140))
            pts.append((x, base - amp * (0.3 + 0.7 * abs(math.sin(x / 190 + amp)))))
        s.append(path(smooth(pts, closed=False) + f" L{w},640 L0,640 Z", fill=col))
    d = "M0,500"
    for k in range(0, w, 568):
        d += f" Q{k + 300},{470 + (k // 568) % 2 * 14} {k + 568},490"
    s.append(path(d + f" L{w},640 L0,640 Z", fill=ground))
    return s


def menu_bg(defs, i=0):
    rnd = random.Random(1)
    s = landscape(defs, ("#f58a5a", "#ffe0a0"), ("#9a6a8a", "#6a5a7a"), "#4a7a3a", rnd)
    s.insert(1, circle(568, 420, 150, fill="#fff0b0", op=0.5) + circle(568, 420, 100, fill="#fff6d0"))
    # pines at both sides
    for x, h in ((40, 260), (120, 200), (200, 150), (950, 170), (1030, 230), (1100, 280)):
        s.append(poly([(x, 600 - h), (x - h * 0.3, 600), (x + h * 0.3, 600)], fill="#2b3a2a", stroke=OUT, sw=3))
    # a stag on the ridge
    s.append(g([ellipse(0, 0, 44, 20, fill="#2b211c"), path("M30,-8 L48,-44 L62,-40 L46,2 Z", fill="#2b211c"),
                path("M52,-44 l-10,-26 l-12,-6 M46,-56 l8,-18 M58,-44 l6,-24 l10,-8", stroke="#2b211c", sw=4),
                path("M-30,12 l-4,38 M-16,14 l0,36 M22,12 l4,38 M34,10 l8,36", stroke="#2b211c", sw=7)],
               "translate(830,402) scale(0.9)"))
    # the title
    size = 70
    s.append(rect(568 - text_width("EIGHT GROUNDS", size) / 2 - 40, 140, text_width("EIGHT GROUNDS", size) + 80, 110,
                  fill="#2b211c", op=0.35, rx=30))
    s.append(letters("EIGHT GROUNDS", 568, 160, size, colour="#ffd23c", shade="#7a3a10"))
    s.append(g([circle(0, 0, 30, stroke="#ffffff", sw=5), path("M0,-44 L0,-16 M0,16 L0,44 M-44,0 L-16,0 M16,0 L44,0", stroke="#ffffff", sw=5),
                circle(0, 0, 4, fill="#e3262b")], "translate(568,110)", op=0.85))
    return "".join(s)


# The ground-selection room scrolls over three screens; its background is as
# wide as the room.
SELECT_W = 1136 * 3


def select_bg(defs, i=0):
    rnd = random.Random(2)
    w = SELECT_W
    s = landscape(defs, ("#6ab0e8", "#d8f0ff"), ("#8ab0a0", "#5e9a5a"), "#4f8f3f", rnd, w)
    for k in range(20):
        x, y = rnd.uniform(0, w), rnd.uniform(30, 200)
        s.append(ellipse(x, y, rnd.uniform(50, 110), rnd.uniform(14, 24), fill="#ffffff", op=0.8))
    for k in range(16):
        x, y, h = rnd.uniform(20, w - 20), rnd.uniform(400, 440), rnd.uniform(50, 80)
        s.append(rect(x - 4, y - 6, 8, 18, fill="#6b4426") + circle(x, y - h * 0.45, h * 0.42, fill="#2f7330", stroke=OUT, sw=3) +
                 circle(x - h * 0.12, y - h * 0.55, h * 0.2, fill="#4fa446"))
    # a dotted trail across the grounds
    pts = [(-20, 585)] + [(260 * k + 130, 560 + 35 * (k % 2)) for k in range(1, 13)] + [(w + 20, 585)]
    s.append(path(smooth(pts, closed=False), stroke="#f7e6b8", sw=10, extra='stroke-dasharray="18,14"'))
    return "".join(s)


def store_bg(defs, i=0):
    s = [rect(0, 0, 1136, 640, fill="#7a4e2c")]
    for k in range(10):  # planks
        x = k * 114
        s.append(rect(x, 0, 114, 640, fill="#8c5f33" if k % 2 else "#845630"))
        s.append(path(f"M{x},0 L{x},640", stroke="#5a3a1e", sw=4))
        for y in (80 + (k * 97) % 300, 420 + (k * 53) % 150):
            s.append(ellipse(x + 57, y, 10, 5, fill="#6b4426"))
    # darker edges draw the eye to the middle of the wall
    s.append(rect(0, 0, 1136, 640, fill=defs.rad([(0, "#000000", 0), (0.7, "#000000", 0), (1, "#000000", 0.45)], r=0.75)))
    return "".join(s)


def main():
    for name, m in MOODS.items():
        save(name, W, H, 1, field(name, m))
    save("spr_menu_bg", 1136, 640, 1, menu_bg)
    save("spr_select_bg", SELECT_W, 640, 1, select_bg)
    save("spr_store_bg", 1136, 640, 1, store_bg)
