"""The troops of the war-game modes: the wave enemies coming head-on (a
rifleman, a masked gunner and a motorbike rider) with their falls, the duel's
tank with its blast, the infantry it sends out, and the comrades of a rescue.
Side views are drawn facing right and mirrored for _l; every drawing fills
the hit box of the sprite it shares its metrics with."""
import math

from svgkit import OUT, circle, ellipse, g, line, path, poly, rect, rot, save, smooth, stroke_line

SKIN = "#e0b08a"
# The enemy wears slate grey with a red band; the player's side wears khaki.
ENEMY = dict(cloth="#6c7480", dark="#4b525d", helmet="#3c424b", band="#c8372d", boot="#262320")
# Comrades wear sand so that they stand out on the olive strip.
FRIEND = dict(cloth="#c4a46a", dark="#957a4a", helmet="#56663a", band="#f2f2e6", boot="#3a2f22")
GUN, WOOD, STEEL = "#3d3a36", "#7a4e2a", "#8a9099"


def shadow(cx, y, rx, op=0.22):
    return ellipse(cx, y, rx, rx * 0.18, fill="#000000", op=op)


def turn(x, y, cx, cy, a):
    """(x, y) turned by a degrees about (cx, cy)."""
    c, s = math.cos(math.radians(a)), math.sin(math.radians(a))
    return cx + (x - cx) * c - (y - cy) * s, cy + (x - cx) * s + (y - cy) * c


# ---- soldiers seen from the front, running at the player
def front_helmet(cx, top, r, pal, goggles=True):
    s = [path(f"M{cx - r - 3},{top + r * 1.15} Q{cx - r},{top} {cx},{top} Q{cx + r},{top} {cx + r + 3},{top + r * 1.15} Z",
              fill=pal["helmet"], stroke=OUT, sw=3.5),
         rect(cx - r - 1, top + r * 0.62, 2 * r + 2, r * 0.34, fill=pal["band"], stroke=OUT, sw=2)]
    if goggles:
        for d in (-0.45, 0.45):
            s.append(circle(cx + d * r, top + r * 0.42, r * 0.3, fill="#9fd3e0", stroke=OUT, sw=2.5))
    s.append(path(f"M{cx - r * 0.55},{top + r * 0.2} Q{cx},{top - 1} {cx + r * 0.45},{top + r * 0.14}",
                  stroke="#ffffff", sw=2.5, op=0.3))
    return "".join(s)


def angry_face(cx, cy, r, dead=False):
    if dead:
        eyes = "".join(line(cx + d * r - r * 0.14, cy - r * 0.12, cx + d * r + r * 0.14, cy + r * 0.16, OUT, 2.4) +
                       line(cx + d * r - r * 0.14, cy + r * 0.16, cx + d * r + r * 0.14, cy - r * 0.12, OUT, 2.4)
                       for d in (-0.36, 0.36))
        mouth = path(f"M{cx - r * 0.25},{cy + r * 0.5} L{cx + r * 0.25},{cy + r * 0.5}", stroke=OUT, sw=2.5)
    else:
        eyes = (line(cx - r * 0.62, cy - r * 0.42, cx - r * 0.12, cy - r * 0.18, OUT, 2.8) +
                line(cx + r * 0.62, cy - r * 0.42, cx + r * 0.12, cy - r * 0.18, OUT, 2.8) +
                circle(cx - r * 0.36, cy + r * 0.02, r * 0.14, fill=OUT) +
                circle(cx + r * 0.36, cy + r * 0.02, r * 0.14, fill=OUT))
        mouth = path(f"M{cx - r * 0.3},{cy + r * 0.5} Q{cx},{cy + r * 0.32} {cx + r * 0.3},{cy + r * 0.5}", stroke=OUT, sw=2.5)
    return circle(cx, cy, r, fill=SKIN, stroke=OUT, sw=3) + eyes + mouth


def masked_face(cx, cy, r):
    return (circle(cx, cy, r, fill="#59616b", stroke=OUT, sw=3) +
            "".join(circle(cx + d * r, cy - r * 0.12, r * 0.32, fill="#e0f3ff", stroke=OUT, sw=2.5) +
                    circle(cx + d * r - r * 0.08, cy - r * 0.2, r * 0.1, fill="#ffffff")
                    for d in (-0.42, 0.42)) +
            rect(cx - r * 0.3, cy + r * 0.38, r * 0.6, r * 0.62, fill="#3a3f46", stroke=OUT, sw=2.5, rx=3) +
            path(f"M{cx - r * 0.2},{cy + r * 0.62} L{cx + r * 0.2},{cy + r * 0.62} M{cx - r * 0.2},{cy + r * 0.82} "
                 f"L{cx + r * 0.2},{cy + r * 0.82}", stroke="#8a9099", sw=1.8))


def front_legs(cx, hip, foot, gap, width, pal, k):
    """Two legs; k = +1 lifts the left knee toward the viewer, -1 the right."""
    s = []
    for side in (-1, 1):
        up = k == side
        x = cx + side * gap
        fy = foot - (14 if up else 0)
        knee = (x + side * 2, hip + (foot - hip) * (0.42 if up else 0.5))
        s.append(stroke_line([(x, hip), knee, (x, fy - 4)], pal["dark"], width, ow=3))
        s.append(ellipse(x, fy - 1, width * (0.8 if up else 0.68), width * (0.55 if up else 0.42),
                         fill=pal["boot"], stroke=OUT, sw=2.5))
    return "".join(s)


def rifleman(i, pal=ENEMY, dead=False):
    """90 x 150, feet at (45, 148): a rifle held across the chest."""
    k = [1, 0, -1, 0][i]
    bob = [0, -3, 0, -3][i]
    cx = 45
    s = [front_legs(cx, 98 + bob, 148, 10, 13, pal, k)]
    y = bob
    s.append(rect(cx - 22, 54 + y, 44, 48, fill=pal["cloth"], stroke=OUT, sw=4, rx=11))
    s.append(path(f"M{cx - 16},{56 + y} L{cx},{80 + y} L{cx + 16},{56 + y} M{cx},{80 + y} L{cx},{98 + y}",
                  stroke="#3a332c", sw=4))
    s.append(rect(cx - 20, 90 + y, 40, 7, fill="#3a332c", stroke=OUT, sw=2, rx=2))
    for d in (-12, 12):
        s.append(rect(cx + d - 5, 82 + y, 10, 9, fill=pal["dark"], stroke=OUT, sw=2, rx=2))
    # the rifle across the chest, muzzle up to the right
    sw_ = [2, 0, -2, 0][i]
    s.append(stroke_line([(cx - 28, 98 + y + sw_), (cx + 26, 40 + y - sw_)], GUN, 5, ow=2.5))
    s.append(stroke_line([(cx - 28, 98 + y + sw_), (cx - 14, 84 + y)], WOOD, 8, ow=2.5))
    # arms from the shoulders to the rifle
    s.append(stroke_line([(cx - 19, 60 + y), (cx - 25, 78 + y), (cx - 14, 86 + y)], pal["cloth"], 10, ow=3))
    s.append(stroke_line([(cx + 19, 60 + y), (cx + 22, 72 + y), (cx + 10, 62 + y)], pal["cloth"], 10, ow=3))
    s.append(circle(cx - 14, 86 + y, 5, fill=SKIN, stroke=OUT, sw=2))
    s.append(circle(cx + 10, 62 + y, 5, fill=SKIN, stroke=OUT, sw=2))
    s.append(angry_face(cx, 40 + y, 13, dead))
    s.append(front_helmet(cx, 16 + y, 16, pal))
    return "".join(s)


def gunner(i, pal=ENEMY):
    """80 x 120, feet at (40, 118): gas mask and a gun held at the hip."""
    k = [1, 0, -1, 0][i]
    bob = [0, -2, 0, -2][i]
    cx = 40
    s = [front_legs(cx, 82 + bob, 118, 11, 12, pal, k)]
    y = bob
    s.append(rect(cx - 23, 42 + y, 46, 44, fill=pal["cloth"], stroke=OUT, sw=4, rx=11))
    s.append(path(f"M{cx - 18},{46 + y} L{cx + 18},{80 + y}", stroke="#3a332c", sw=5))
    for t in (0.25, 0.5, 0.75):
        s.append(rect(cx - 18 + 36 * t - 3, 46 + 34 * t + y - 4, 6, 8, fill="#c9a24a", stroke=OUT, sw=1.5, rx=1,
                      extra=f'transform="{rot(43, cx - 18 + 36 * t, 46 + 34 * t + y)}"'))
    # the gun at the hip, pointing at the player: a short barrel seen end-on
    s.append(rect(cx - 18, 66 + y, 36, 14, fill=GUN, stroke=OUT, sw=3, rx=4))
    s.append(rect(cx + 4, 74 + y, 8, 16, fill=GUN, stroke=OUT, sw=2.5, rx=2))
    s.append(circle(cx - 4, 73 + y, 6, fill="#1e1c1a", stroke=OUT, sw=2.5))
    s.append(stroke_line([(cx - 20, 48 + y), (cx - 25, 62 + y), (cx - 14, 72 + y)], pal["cloth"], 9, ow=3))
    s.append(stroke_line([(cx + 20, 48 + y), (cx + 25, 62 + y), (cx + 12, 72 + y)], pal["cloth"], 9, ow=3))
    s.append(circle(cx - 14, 72 + y, 4.5, fill=SKIN, stroke=OUT, sw=2))
    s.append(circle(cx + 12, 72 + y, 4.5, fill=SKIN, stroke=OUT, sw=2))
    s.append(masked_face(cx, 30 + y, 12))
    s.append(front_helmet(cx, 10 + y, 15, pal, goggles=False))
    return "".join(s)


# ---- the motorbike rider, head-on: 80 x 120, wheel on y = 118
def bike_front(i, rider=True, pal=ENEMY, dead=False):
    cx = 40
    lean = [-3, 0, 3, 0][i]
    s = []
    # dust thrown up beside the wheel
    for side in (-1, 1):
        r = 5 + (i + (side > 0)) % 2 * 3
        s.append(circle(cx + side * 24, 112 - (i % 2) * 3, r, fill="#c9b48a", op=0.7))
    body = [rect(cx - 8, 80, 16, 38, fill="#1e1c1a", stroke=OUT, sw=3, rx=7),   # the tyre, end-on
            path(f"M{cx - 13},{88} Q{cx},{72} {cx + 13},{88} L{cx + 11},{92} Q{cx},{80} {cx - 11},{92} Z",
                 fill=pal["band"], stroke=OUT, sw=2.5),                       # mudguard
            stroke_line([(cx - 10, 86), (cx - 12, 60)], STEEL, 4, ow=2),          # forks
            stroke_line([(cx + 10, 86), (cx + 12, 60)], STEEL, 4, ow=2),
            rect(cx - 20, 58, 40, 14, fill="#3c424b", stroke=OUT, sw=3, rx=6),      # fairing
            circle(cx, 62, 9, fill="#fff3b0" if i % 2 == 0 else "#ffe066", stroke=OUT, sw=3),   # headlamp
            circle(cx - 3, 59, 3, fill="#ffffff")]
    if rider:
        body[4:4] = [rect(cx - 20, 24, 40, 36, fill=pal["cloth"], stroke=OUT, sw=4, rx=10),
                     path(f"M{cx - 14},{28} L{cx + 14},{52}", stroke="#3a332c", sw=4),
                     angry_face(cx, 22, 11, dead),
                     front_helmet(cx, 2, 14, pal)]
    # handlebars and the rider's hands on the grips
    body.append(stroke_line([(cx - 34, 54), (cx - 18, 58), (cx + 18, 58), (cx + 34, 54)], GUN, 4, ow=2))
    if rider:
        for side in (-1, 1):
            body.append(stroke_line([(cx + side * 18, 32), (cx + side * 30, 44), (cx + side * 31, 52)],
                                    pal["cloth"], 9, ow=3))
            body.append(circle(cx + side * 31, 54, 5, fill="#262320", stroke=OUT, sw=2))
    for side in (-1, 1):
        body.append(ellipse(cx + side * 25, 66, 5, 4, fill="#ff8a1a", stroke=OUT, sw=2))   # indicators
    s.append(shadow(cx, 118, 22))
    s.append(g(body, rot(lean, cx, 118)))
    return "".join(s)


def enemy1_front(defs, i):
    return shadow(45, 147, 28) + rifleman(i)


def enemy2_front(defs, i):
    return shadow(40, 117, 26) + gunner(i)


def enemy3_front(defs, i):
    return bike_front(i)


# ---- falls of the wave enemies: struck, knees give, falling, lying
def fall_frame(w, foot, cx, i, figure, height, width):
    """The standing figure (feet at (cx, foot)) struck back, its knees giving,
    falling and lying on its back, turned over about its feet."""
    tilt = [-8, -18, -55, -88][i]
    squash = [1, 0.8, 0.86, 1][i]
    lift = [0, 0, width * 0.25, width * 0.5][i]
    shift = [0, 0, height * 0.2, height * 0.42][i]
    body = g(figure, f"translate(0,{foot}) scale(1,{squash}) translate(0,{-foot})")
    s = [shadow(w / 2, foot, w * 0.26 + i * 10)]
    s.append(g(body, f"translate({shift},{-lift}) " + rot(tilt, cx, foot)))
    return "".join(s)


def enemy1_fall(defs, i):
    figure = g(rifleman(0 if i < 2 else 1, dead=i >= 2), "translate(55,17)")
    return fall_frame(200, 165, 100, i, figure, 134, 46)


def enemy2_fall(defs, i):
    figure = g(gunner(0 if i < 2 else 1), "translate(40,17)")
    return fall_frame(160, 135, 80, i, figure, 110, 48)


def enemy3_crash(defs, i):
    """The bike goes over on its side with its rider, scraping sparks, and
    lies in smoke with a small fire."""
    cx, foot = 90, 125
    figure = g(bike_front(0, dead=i >= 2), f"translate({cx - 40},{foot - 118})")
    s = [fall_frame(180, foot, cx, i, figure, 112, 60)]
    for k in range(i + 1):
        s.append(circle(cx + 40 + k * 12, foot - 20 - k * 10, 9 + k * 3, fill="#7a7670", op=0.55))
    if i < 3:
        for k in range(3):
            a = math.radians(-20 - 35 * k)
            s.append(line(cx + 34, foot - 4, cx + 34 + 16 * math.cos(a), foot - 4 + 16 * math.sin(a), "#ffd23a", 3))
    if i >= 2:
        s.append(path(f"M{cx + 26},{foot - 6} q6,-20 12,-4 q4,-16 10,2 q6,-12 8,4 Z", fill="#f28a1e", stroke=OUT, sw=2))
    return "".join(s)


# ---- the duel's tank: 320 x 260, tracks on y = 252, facing right
def tank(defs, i, wrecked=False):
    steel = "#5d6570" if not wrecked else "#3a3634"
    dark = "#434a54" if not wrecked else "#2a2624"
    bounce = [0, -2, 0, -1][i] if not wrecked else 0
    s = [ellipse(172, 252, 140, 7, fill="#000000", op=0.28)]
    if not wrecked:
        # exhaust behind
        for k in range(2):
            r = 10 + ((i + k) % 4) * 4
            s.append(circle(30 - ((i + k) % 4) * 5, 150 - ((i + k) % 4) * 12, r, fill="#8d8a86", op=0.5 - k * 0.15))
    # tracks: a long rounded band with road wheels whose spokes turn
    s.append(rect(38, 196, 270, 58, fill="#2f3236", stroke=OUT, sw=4, rx=29))
    for k in range(18):
        x = 50 + k * 15 + (i * 4 if not wrecked else 0) % 15
        s.append(line(x, 198, x - 3, 204, "#55595e", 3))
        s.append(line(x, 252, x + 3, 246, "#55595e", 3))
    for k, x in enumerate((70, 112, 154, 196, 238, 278)):
        r = 20 if k in (0, 5) else 18
        s.append(circle(x, 225, r, fill=STEEL if not wrecked else "#4a4542", stroke=OUT, sw=3))
        s.append(circle(x, 225, r * 0.4, fill=dark, stroke=OUT, sw=2))
        a = math.radians(i * 30 + k * 17) if not wrecked else 0.4
        s.append(line(x - r * 0.75 * math.cos(a), 225 - r * 0.75 * math.sin(a),
                      x + r * 0.75 * math.cos(a), 225 + r * 0.75 * math.sin(a), dark, 3))
    body = []
    # hull with a sloped front (the right)
    body.append(path("M34,200 L44,150 L262,150 L312,180 L300,204 L40,204 Z", fill=steel, stroke=OUT, sw=5))
    body.append(rect(50, 156, 200, 10, fill="#7a838f" if not wrecked else "#4a4542", rx=3))
    body.append(path("M40,186 L304,186", stroke=dark, sw=3))
    # the side mark: a red band with a white arrowhead
    body.append(rect(96, 168, 84, 14, fill="#c8372d" if not wrecked else "#5a2a22", stroke=OUT, sw=2.5, rx=3))
    body.append(poly([(124, 170), (150, 175), (124, 180), (130, 175)], fill="#f2f2e6" if not wrecked else "#8a8078"))
    # the gun (pointing right, level with the turret) and the turret
    recoil = [0, 4, 0, 0][i] if not wrecked else 0
    if not wrecked:
        body.append(rect(196 - recoil, 104, 118, 14, fill=dark, stroke=OUT, sw=4, rx=4))
        body.append(rect(292 - recoil, 100, 20, 22, fill=dark, stroke=OUT, sw=3.5, rx=4))
    else:
        body.append(g(rect(196, 104, 96, 14, fill=dark, stroke=OUT, sw=4, rx=4), rot(24, 196, 111)))
    body.append(path("M96,150 L110,100 Q170,84 222,100 L240,150 Z", fill=steel, stroke=OUT, sw=5))
    body.append(path("M118,104 Q170,92 212,104", stroke="#ffffff", sw=3, op=0.3))
    body.append(rect(190, 118, 16, 10, fill="#9fd3e0" if not wrecked else "#1e1c1a", stroke=OUT, sw=2.5, rx=2))
    if not wrecked:
        # the commander in the open hatch, and an aerial
        body.append(line(118, 100, 104, 42, OUT, 3))
        body.append(circle(104, 42, 3.5, fill="#c8372d", stroke=OUT, sw=1.5))
        body.append(rect(140, 82, 46, 14, fill=dark, stroke=OUT, sw=3, rx=5))
        body.append(rect(150, 74, 28, 16, fill=ENEMY["cloth"], stroke=OUT, sw=3, rx=5))
        body.append(angry_face(164, 70, 10))
        body.append(front_helmet(164, 54, 12, ENEMY))
    s.append(g(body, f"translate(0,{bounce})" if bounce else None))
    return "".join(s)


def tank_blast(defs, i):
    """The tank's end (200 x 170, foot at (100, 165)): flash, fireball, smoke
    over the wreck, the smoking wreck."""
    s = []
    wreck = g(tank(defs, 0, wrecked=True), "translate(100,165) scale(0.62) translate(-172,-252)")
    if i >= 1:
        s.append(wreck)
    cx, cy = 100, 110
    if i == 0:
        s.append(shadow(100, 165, 80))
        s.append(g(tank(defs, 0), "translate(100,165) scale(0.62) translate(-172,-252)"))
    if i <= 2:
        r = [40, 70, 62][i]
        pts = [(cx + r * (1 if k % 2 == 0 else 0.62) * math.cos(k * math.pi / 8),
                cy + r * (1 if k % 2 == 0 else 0.62) * math.sin(k * math.pi / 8) * 0.85) for k in range(16)]
        outer = ["#fff6c0", "#f28a1e", "#7a7670"][i]
        inner = ["#ffffff", "#ffd84a", "#f28a1e"][i]
        s.append(poly(pts, fill=outer, stroke=OUT, sw=3, op=0.95 if i < 2 else 0.8))
        s.append(circle(cx, cy + 4, r * 0.45, fill=inner, op=0.95))
    if i >= 1:
        # the turret hatch and bits flung up, then falling back
        for k, (dx, dy) in enumerate(((-58, -70), (46, -86), (70, -40))):
            t = [0, 1, 0.7, 0.2][i]
            s.append(g(rect(cx + dx * t - 7, cy + dy * t - 4, 14, 8, fill="#3a3634", stroke=OUT, sw=2, rx=2),
                       rot(k * 50 + i * 40, cx + dx * t, cy + dy * t)))
    if i >= 2:
        for k in range(4):
            s.append(circle(cx - 30 + k * 20, 70 - k % 2 * 14 - (i - 2) * 16, 16 + k % 2 * 6, fill="#55524e",
                            op=0.6))
        s.append(path(f"M{cx - 20},{140} q6,-26 14,-6 q6,-22 14,2 q8,-16 10,6 Z", fill="#f28a1e", stroke=OUT, sw=2))
    return "".join(s)


# ---- side-view soldiers: 150 x 110, feet on y = 104, facing right
def side_leg(hx, hy, a1, a2, l1, l2, width, colour, boot):
    kx, ky = hx + l1 * math.sin(math.radians(a1)), hy + l1 * math.cos(math.radians(a1))
    fx, fy = kx + l2 * math.sin(math.radians(a2)), ky + l2 * math.cos(math.radians(a2))
    return (stroke_line([(hx, hy), (kx, ky), (fx, fy)], colour, width, ow=2.5) +
            ellipse(fx + 4, fy + 1, 8, 4.5, fill=boot, stroke=OUT, sw=2, rot=a2 * 0.3))


def side_helmet(hx, hy, r, pal):
    return (path(f"M{hx - r - 1},{hy + 2} Q{hx - r},{hy - r - 2} {hx + 1},{hy - r - 2} Q{hx + r + 2},{hy - r} {hx + r + 5},{hy + 2} Z",
                 fill=pal["helmet"], stroke=OUT, sw=3) +
            rect(hx - r, hy - 5, 2 * r + 2, 4, fill=pal["band"], stroke=OUT, sw=1.5))


def side_head(hx, hy, r, pal, dead=False):
    s = circle(hx, hy, r, fill=SKIN, stroke=OUT, sw=2.5)
    if dead:
        s += line(hx + 3, hy - 1, hx + 7, hy + 3, OUT, 2) + line(hx + 3, hy + 3, hx + 7, hy - 1, OUT, 2)
    else:
        s += circle(hx + 5, hy + 1, 1.8, fill=OUT)
    return s + side_helmet(hx, hy, r + 1, pal)


def rifle(x0, y0, x1, y1, bayonet=False):
    """A rifle from its butt (x0, y0) to its muzzle (x1, y1)."""
    n = math.hypot(x1 - x0, y1 - y0)
    ux, uy = (x1 - x0) / n, (y1 - y0) / n
    s = (stroke_line([(x0, y0), (x1, y1)], GUN, 5, ow=2.5) +
         stroke_line([(x0, y0), (x0 + ux * 22, y0 + uy * 22)], WOOD, 8, ow=2.5))
    if bayonet:
        px, py = -uy * 2.5, ux * 2.5
        s += poly([(x1 + px, y1 + py), (x1 + ux * 18, y1 + uy * 18), (x1 - px, y1 - py)], fill="#d9dde2",
                  stroke=OUT, sw=1.8)
    return s


def walk_legs(phase, amp, bend, pal):
    legs = []
    for o, col in ((180, pal["dark"]), (0, pal["cloth"])):
        a = amp * math.sin(math.radians(phase + o))
        legs.append((a, a - bend[0] - bend[1] * max(0.0, math.cos(math.radians(phase + o))), col))
    return legs


FALL_LEGS = [((-10, -20), (20, 6)), ((30, -20), (50, -30)), ((-10, -40), (10, -10)), ((-6, -30), (0, -14))]


def trooper(i, pal=ENEMY, pose=None):
    """Charging with a bayonet levelled (the duel's infantry). pose: a fall
    phase 0..3 (the rifle is dropped from phase 1), else the run's phase i."""
    hx, hy, lean = 62, 66, 16
    if pose is None:
        legs = walk_legs([0, 90, 180, 270][i], 34, (12, 30), pal)
        hy -= 3 * abs(math.sin(math.radians([0, 90, 180, 270][i])))
    else:
        legs = [(a, b, col) for (a, b), col in zip(FALL_LEGS[pose], (pal["dark"], pal["cloth"]))]
    far, near = legs
    s = [side_leg(hx - 2, hy, far[0], far[1], 18, 20, 8, far[2], pal["boot"])]
    # torso leaning into the charge, a pack on the back
    top = turn(hx, hy - 30, hx, hy, lean)
    s.append(stroke_line([(hx, hy), top], pal["cloth"], 18, ow=3))
    s.append(g(rect(hx - 22, hy - 30, 12, 22, fill="#6b5a3a", stroke=OUT, sw=2.5, rx=4), rot(lean, hx, hy)))
    s.append(side_leg(hx + 2, hy, near[0], near[1], 18, 20, 8, near[2], pal["boot"]))
    sh = turn(hx, hy - 26, hx, hy, lean)
    gy = hy - 18
    if pose is None or pose == 0:
        s.append(rifle(hx - 10, gy + 7, hx + 62, gy - 2, bayonet=True))
        s.append(stroke_line([sh, (sh[0] + 10, gy + 8), (hx + 24, gy + 2)], pal["cloth"], 8, ow=2.5))
        s.append(circle(hx + 24, gy + 2, 4, fill=SKIN, stroke=OUT, sw=1.8))
    else:
        # the arms flung out as the rifle goes
        s.append(stroke_line([sh, (sh[0] + 14, sh[1] - 12), (sh[0] + 26, sh[1] - 16)], pal["cloth"], 8, ow=2.5))
    head = turn(hx, hy - 44, hx, hy, lean)
    s.append(side_head(head[0], head[1], 9, pal, dead=pose is not None and pose >= 2))
    return "".join(s)


def comrade(i, pal=FRIEND, pose=None):
    """Walking with the rifle slung, waving the march over with a cloth (a
    rescue's comrade). pose: a fall phase 0..3, else the walk's phase i."""
    hx, hy = 72, 68
    if pose is None:
        legs = walk_legs([0, 90, 180, 270][i], 24, (8, 16), pal)
        hy -= 2 * abs(math.sin(math.radians([0, 90, 180, 270][i])))
        wave = [0, 14, 28, 14][i]
    else:
        legs = [(a, b, col) for (a, b), col in zip(FALL_LEGS[pose], (pal["dark"], pal["cloth"]))]
        wave = 40
    far, near = legs
    s = []
    # the waving arm behind the head, holding up a white cloth
    sh = (hx + 1, hy - 26)
    hand = turn(hx + 10, hy - 60, sh[0], sh[1], -wave)
    s.append(stroke_line([sh, turn(hx + 8, hy - 43, sh[0], sh[1], -wave), hand], pal["dark"], 8, ow=2.5))
    if pose is None:
        flap = [6, 0, -6, 0][i]
        s.append(path(f"M{hand[0]},{hand[1] - 2} q14,{-10 + flap} 26,{-2 + flap} q-4,10 2,18 q-14,{-4 - flap} -26,{2 - flap} Z",
                      fill="#f7f3e6", stroke=OUT, sw=2.5))
    s.append(circle(hand[0], hand[1], 4.5, fill=SKIN, stroke=OUT, sw=1.8))
    if pose is None:
        s.append(rifle(hx - 44, hy - 6, hx + 14, hy - 42))  # slung across the back
    s.append(side_leg(hx - 2, hy, far[0], far[1], 17, 19, 8, far[2], pal["boot"]))
    s.append(stroke_line([(hx, hy), (hx + 2, hy - 30)], pal["cloth"], 18, ow=3))
    s.append(rect(hx - 24, hy - 32, 14, 26, fill="#6b5a3a", stroke=OUT, sw=2.5, rx=5))  # pack
    s.append(rect(hx - 6, hy - 26, 16, 6, fill=pal["band"], stroke=OUT, sw=1.5, rx=2))  # armband
    s.append(side_leg(hx + 2, hy, near[0], near[1], 17, 19, 8, near[2], pal["boot"]))
    # the near arm swinging with the walk
    swing = [14, 0, -14, 0][i] if pose is None else 60
    el = turn(hx + 2, hy - 12, hx + 2, hy - 26, -swing)
    s.append(stroke_line([(hx + 2, hy - 26), el, turn(el[0] + 6, el[1] + 10, el[0], el[1], -swing)], pal["cloth"], 8,
                         ow=2.5))
    s.append(side_head(hx + 4, hy - 42, 9, pal, dead=pose is not None and pose >= 2))
    return "".join(s)


# Side figures are drawn a little large and brought down to the hit box of
# their sprite: feet on y = 104, the head no higher than y = 28.
SIDE_FIT = 0.84


def fitted(body, fx, foot=104):
    return g(body, f"translate({fx},{foot}) scale({SIDE_FIT}) translate({-fx},{-foot})")


def side_walk(figure, fx, w=150, foot=104):
    return lambda defs, i: shadow(w / 2, foot, w * 0.3) + fitted(figure(i), fx, foot)


def side_fall(figure, pal, fx, w=150, foot=104):
    """Struck, knees giving, falling forward, lying face down; the rifle
    drops from the second picture on."""
    def draw(defs, i):
        tilt = [-10, 12, 52, 84][i]
        drop = [0, 8, 4, 0][i]
        lift = [0, 0, 6, 12][i]
        # turned about the feet, which slide back as it falls
        body = g(figure(0, pal=pal, pose=i), f"translate({[0, 0, -16, -36][i]},{drop - lift}) " + rot(tilt, fx, foot))
        s = [shadow(w / 2, foot, w * 0.3 + i * 4)]
        if i >= 1:
            ang = [0, -30, -8, 0][i]
            x0 = [0, 34, 52, 60][i]
            s.append(g(rifle(x0, foot - 10, x0 + 72, foot - 12), rot(ang, x0 + 36, foot - 10)))
        s.append(fitted(body, fx, foot))
        return "".join(s)
    return draw


def main():
    save("spr_enemy1_front", 90, 150, 4, enemy1_front)
    save("spr_enemy2_front", 80, 120, 4, enemy2_front)
    save("spr_enemy3_front", 80, 120, 4, enemy3_front)
    save("spr_enemy1_front_die", 200, 170, 4, enemy1_fall)
    save("spr_enemy2_front_die", 160, 140, 4, enemy2_fall)
    save("spr_enemy3_front_die", 180, 130, 4, enemy3_crash)
    save("spr_tank_r", 320, 260, 4, tank)
    save("spr_tank_l", 320, 260, 4, tank, mirror=True)
    save("spr_tank_die", 200, 170, 4, tank_blast)
    save("spr_trooper_r", 150, 110, 4, side_walk(trooper, 62))
    save("spr_trooper_l", 150, 110, 4, side_walk(trooper, 62), mirror=True)
    save("spr_trooper_die", 150, 110, 4, side_fall(trooper, ENEMY, 62))
    save("spr_comrade_r", 150, 110, 4, side_walk(comrade, 72))
    save("spr_comrade_l", 150, 110, 4, side_walk(comrade, 72), mirror=True)
    save("spr_comrade_die", 150, 110, 4, side_fall(comrade, FRIEND, 72))
