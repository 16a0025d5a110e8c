"""The campaign's screens: the war-game button of the ground selection
screen, the mode screen and its four mode buttons, the four briefing boards,
the start and back buttons, and the campaign map with its marker."""
import math
import random

import ui
from svgkit import OUT, circle, ellipse, g, path, poly, rect, rot, save, smooth, star_pts
from ui import BLUE, BROWN, GREEN, ORANGE, RED, arrow_back, button, map_icon, plate, play_icon
from backgrounds import landscape

OLIVE = ("#9aab4a", "#5c6b24")

# The map's points, level 1 to 22, as the game places its marker on them
# (src/campaign/campaign.cpp holds the same table).
MAP_POINTS = [(64, 544), (160, 480), (160, 320), (256, 512), (352, 608), (480, 576), (384, 448), (448, 320),
              (544, 384), (544, 224), (704, 64), (704, 256), (704, 384), (704, 512), (448, 320), (864, 448),
              (864, 192), (992, 96), (1152, 64), (1216, 256), (1152, 384), (1056, 288)]
MAP_W, MAP_H = 1440, 640

# Letters the campaign's buttons need beyond the shared set.
ui.GLYPHS.setdefault("W", [[(0, 0), (1, 6), (2, 2.5), (3, 6), (4, 0)]])


# ---- icons
def crosshair_icon(cx, cy, s, colour="#ffffff"):
    k = s / 40
    r = 15 * k
    return (circle(cx, cy, r, stroke=OUT, sw=8 * k) + circle(cx, cy, r, stroke=colour, sw=4 * k) +
            path(f"M{cx},{cy - 24 * k} L{cx},{cy - 8 * k} M{cx},{cy + 8 * k} L{cx},{cy + 24 * k} "
                 f"M{cx - 24 * k},{cy} L{cx - 8 * k},{cy} M{cx + 8 * k},{cy} L{cx + 24 * k},{cy}", stroke=OUT, sw=8 * k) +
            path(f"M{cx},{cy - 24 * k} L{cx},{cy - 8 * k} M{cx},{cy + 8 * k} L{cx},{cy + 24 * k} "
                 f"M{cx - 24 * k},{cy} L{cx - 8 * k},{cy} M{cx + 8 * k},{cy} L{cx + 24 * k},{cy}", stroke=colour, sw=4 * k) +
            circle(cx, cy, 3 * k, fill="#e3262b"))


def rifle(cx, cy, length, angle):
    """A rifle seen from the side, centred on (cx, cy), turned by angle."""
    L = length
    body = [
        path(f"M{-L / 2},{-4} L{L * 0.18},{-6} L{L * 0.18},{4} L{-L * 0.28},{10} L{-L / 2},{14} Z",
             fill="#8c5f33", stroke=OUT, sw=3),  # stock and fore-end
        rect(-L * 0.12, -9, L * 0.62, 7, fill="#4a4f56", stroke=OUT, sw=3, rx=2),  # barrel
        rect(-L * 0.06, 2, 8, 14, fill="#3b4148", stroke=OUT, sw=2.5, rx=2),  # magazine
        rect(L * 0.44, -13, 4, 6, fill="#3b4148", stroke=OUT, sw=2),  # front sight
    ]
    return g(body, f"translate({cx:.1f},{cy:.1f}) rotate({angle})")


def crossed_rifles(cx, cy, s):
    return g(rifle(0, 0, s, -35), f"translate({cx},{cy})") + g(rifle(0, 0, s, -35), f"translate({cx},{cy}) scale(-1,1)")


def shield_icon(cx, cy, s):
    k = s / 100
    d = (f"M{cx},{cy - 46 * k} L{cx + 40 * k},{cy - 32 * k} C{cx + 40 * k},{cy + 10 * k} {cx + 24 * k},{cy + 34 * k} {cx},{cy + 48 * k} "
         f"C{cx - 24 * k},{cy + 34 * k} {cx - 40 * k},{cy + 10 * k} {cx - 40 * k},{cy - 32 * k} Z")
    return (path(d, fill="#dfe6ee", stroke=OUT, sw=5) +
            path(d, fill="none", stroke="#8ea3b8", sw=3, extra=f'transform="translate({cx * 0.15:.1f},{cy * 0.15:.1f}) scale(0.85)"') +
            poly(star_pts(cx, cy - 2 * k, 22 * k, 9 * k), fill="#ffd23c", stroke=OUT, sw=3))


def lifebuoy_icon(cx, cy, s):
    """A ring buoy: white with four red bands, the sign of a rescue."""
    k = s / 100
    ro, ri = 46 * k, 24 * k

    def pt(r, deg):
        return f"{cx + r * math.cos(math.radians(deg)):.1f},{cy + r * math.sin(math.radians(deg)):.1f}"

    bands = "".join(
        path(f"M{pt(ro, q * 90 + 22.5)} A{ro:.1f},{ro:.1f} 0 0 1 {pt(ro, q * 90 + 67.5)} "
             f"L{pt(ri, q * 90 + 67.5)} A{ri:.1f},{ri:.1f} 0 0 0 {pt(ri, q * 90 + 22.5)} Z", fill="#e3262b")
        for q in range(4))
    r = (ro + ri) / 2
    return (circle(cx, cy, r, stroke=OUT, sw=ro - ri + 7 * k) + circle(cx, cy, r, stroke="#ffffff", sw=ro - ri) + bands +
            circle(cx, cy, ro, stroke=OUT, sw=3.5) + circle(cx, cy, ri, stroke=OUT, sw=3.5))


def sword(angle, cx, cy, s):
    k = s / 100
    blade = [path(f"M{cx - 5 * k},{cy + 8 * k} L{cx - 5 * k},{cy - 44 * k} L{cx},{cy - 54 * k} L{cx + 5 * k},{cy - 44 * k} "
                  f"L{cx + 5 * k},{cy + 8 * k} Z", fill="#e6ecf2", stroke=OUT, sw=3),
             rect(cx - 17 * k, cy + 8 * k, 34 * k, 7 * k, fill="#d79a12", stroke=OUT, sw=3, rx=2),
             rect(cx - 4 * k, cy + 15 * k, 8 * k, 20 * k, fill="#6b4426", stroke=OUT, sw=3, rx=2),
             circle(cx, cy + 38 * k, 5 * k, fill="#d79a12", stroke=OUT, sw=2.5)]
    return g(blade, rot(angle, cx, cy))


def swords_icon(cx, cy, s):
    return sword(-40, cx, cy, s) + sword(40, cx, cy, s)


MODE_ICONS = {
    "mission": (GREEN, lambda cx, cy: crosshair_icon(cx, cy, 84)),
    "defend": (BLUE, lambda cx, cy: shield_icon(cx, cy, 100)),
    "rescue": (ORANGE, lambda cx, cy: lifebuoy_icon(cx, cy, 90)),
    "duel": (RED, lambda cx, cy: swords_icon(cx, cy, 130)),
}


def mode_button(kind):
    (fill, edge), icon = MODE_ICONS[kind]

    def draw(defs, i=0):
        return (circle(100, 106, 88, fill="#000000", op=0.3) + circle(100, 100, 88, fill="#d79a12", stroke=OUT, sw=5) +
                circle(100, 100, 80, fill="#ffd23c") + circle(100, 100, 72, fill=edge, stroke=OUT, sw=4) +
                circle(100, 96, 64, fill=fill) + ellipse(100, 56, 40, 12, fill="#ffffff", op=0.3) + icon(100, 100))
    return draw


def war_button(defs, i=0):
    w, h = 260, 100
    s = [plate(w, h, *OLIVE)]
    s.append(crossed_rifles(82, 46, 90))
    s.append(ui.letters("WAR", 176, 26, 38))
    return "".join(s)


# ---- screen backgrounds
def sandbags(y, w, rnd, colour="#b59a66"):
    s = []
    for row in range(2):
        x = -30 + row * 40
        while x < w + 40:
            s.append(ellipse(x, y - row * 26, 44, 16, fill=colour, stroke=OUT, sw=3))
            s.append(path(f"M{x - 30},{y - row * 26 - 2} Q{x},{y - row * 26 + 6} {x + 30},{y - row * 26 - 2}", stroke="#8c7446", sw=2))
            x += 80 + rnd.uniform(-4, 4)
    return "".join(s)


def modes_bg(defs, i=0):
    rnd = random.Random(6)
    s = landscape(defs, ("#3a3a5a", "#e08a4a"), ("#5a4a5a", "#3f4a36"), "#4a5a30", rnd)
    s.insert(1, circle(900, 190, 110, fill="#ffc070", op=0.3) + circle(900, 190, 60, fill="#ffd890", op=0.8))
    # smoke drifting over the far hills
    for k in range(9):
        x, y = rnd.uniform(0, 1136), rnd.uniform(250, 360)
        s.append(ellipse(x, y, rnd.uniform(60, 140), rnd.uniform(14, 28), fill="#2b2630", op=0.25))
    # barbed-wire posts along the ridge
    for k in range(12):
        x = 40 + k * 96
        s.append(rect(x - 3, 528, 6, 44, fill="#5a3a1e", stroke=OUT, sw=2))
    s.append(path("M0,540 " + " ".join(f"Q{40 + k * 96 + 48},{528 + 18 * (k % 2)} {40 + k * 96 + 96},540" for k in range(12)),
                  stroke="#2b2630", sw=2.5))
    s.append(sandbags(640, 1136, rnd))
    # a dark band behind the heading
    s.append(rect(300, 24, 536, 120, fill="#14120e", op=0.45, rx=24))
    return "".join(s)


BOARDS = {
    # board, panel, emblem
    "mission": ("#3d4a2a", "#263018", lambda cx, cy: crosshair_icon(cx, cy, 300, "#d8e0c0")),
    "defend": ("#2c3c4c", "#1a2632", lambda cx, cy: shield_icon(cx, cy, 280)),
    "rescue": ("#4a3a2a", "#2e2418", lambda cx, cy: lifebuoy_icon(cx, cy, 240)),
    "duel": ("#4c2426", "#2e1416", lambda cx, cy: swords_icon(cx, cy, 280)),
}


def briefing_bg(kind):
    board, panel, emblem = BOARDS[kind]

    def draw(defs, i=0):
        rnd = random.Random(kind)
        s = [rect(0, 0, 1136, 640, fill=board)]
        # camouflage blotches
        for k in range(26):
            pts = []
            cx, cy, r = rnd.uniform(0, 1136), rnd.uniform(0, 640), rnd.uniform(40, 110)
            for a in range(7):
                t = a / 7 * 2 * math.pi
                rr = r * rnd.uniform(0.6, 1.1)
                pts.append((cx + rr * math.cos(t), cy + rr * 0.7 * math.sin(t)))
            s.append(path(smooth(pts), fill=panel if k % 2 else "#000000", op=0.35 if k % 2 else 0.12))
        # the mode's emblem, faded, at the right of the board
        s.append(g(emblem(930, 330), op=0.18))
        # the heading's plate and the board the briefing is written on
        s.append(rect(360, 8, 520, 66, fill="#000000", op=0.4, rx=18) + rect(360, 4, 520, 66, fill=panel, stroke=OUT, sw=4, rx=18))
        s.append(rect(110, 196, 940, 270, fill="#000000", op=0.35, rx=22) +
                 rect(110, 190, 940, 270, fill=panel, op=0.85, stroke=OUT, sw=4, rx=22))
        s.append(rect(126, 206, 908, 238, fill="none", stroke="#ffffff", sw=2, op=0.2, rx=14))
        # pins at the board's corners
        for x, y in ((132, 212), (1028, 212), (132, 438), (1028, 438)):
            s.append(circle(x, y, 6, fill="#c9a23a", stroke=OUT, sw=2))
        # hazard stripes along the bottom, under the buttons
        for k in range(0, 1136, 48):
            s.append(poly([(k, 640), (k + 24, 610), (k + 48, 610), (k + 24, 640)], fill="#f2b52a", op=0.5))
        s.append(rect(0, 606, 1136, 4, fill=OUT, op=0.6))
        return "".join(s)
    return draw


# ---- the campaign map
def label_y(n, y):
    """Where a point's number goes: under it, or over it where a plate under
    it would run into the frame at the map's foot; level 15 shares level 8's
    point and has its plate over it."""
    return y - 48 if y > 551 or n == 15 else y + 48


def near_point(x, y, d):
    return any((x - px) ** 2 + (y - py) ** 2 < d * d for px, py in MAP_POINTS)


def campaign_map(defs, i=0):
    rnd = random.Random(22)
    s = [rect(0, 0, MAP_W, MAP_H, fill="#d9c89a")]
    # land and sea: a coast along the top right
    s.append(path(smooth([(780, -40), (860, 20), (1000, 10), (1130, -20), (1300, 20), (1480, -30), (1480, -80), (760, -80)]),
                  fill="#7ab0c8"))
    # meadows
    for k in range(14):
        cx, cy, r = rnd.uniform(0, MAP_W), rnd.uniform(0, MAP_H), rnd.uniform(80, 170)
        pts = [(cx + r * rnd.uniform(0.7, 1.1) * math.cos(a / 8 * 2 * math.pi),
                cy + r * 0.7 * rnd.uniform(0.7, 1.1) * math.sin(a / 8 * 2 * math.pi)) for a in range(8)]
        s.append(path(smooth(pts), fill="#a8c47a", op=0.7))
    # a river winding down from the hills
    river = [(300, -20), (280, 120), (330, 230), (270, 380), (300, 520), (250, 660)]
    s.append(path(smooth(river, closed=False), stroke=OUT, sw=26) + path(smooth(river, closed=False), stroke="#6aa8d0", sw=20))
    river2 = [(1480, 470), (1330, 480), (1250, 560), (1100, 560), (980, 660)]
    s.append(path(smooth(river2, closed=False), stroke=OUT, sw=22) + path(smooth(river2, closed=False), stroke="#6aa8d0", sw=16))
    # mountains and forests where no point lies
    placed = 0
    while placed < 16:
        x, y = rnd.uniform(40, MAP_W - 40), rnd.uniform(60, MAP_H - 20)
        if near_point(x, y, 90):
            continue
        placed += 1
        h = rnd.uniform(40, 70)
        s.append(poly([(x - h * 0.8, y), (x, y - h), (x + h * 0.8, y)], fill="#9a8a78", stroke=OUT, sw=3))
        s.append(poly([(x - h * 0.26, y - h * 0.68), (x, y - h), (x + h * 0.26, y - h * 0.68)], fill="#ffffff"))
    placed = 0
    while placed < 40:
        x, y = rnd.uniform(20, MAP_W - 20), rnd.uniform(30, MAP_H - 10)
        if near_point(x, y, 60):
            continue
        placed += 1
        r = rnd.uniform(12, 20)
        s.append(circle(x, y, r, fill="#3f7a3a", stroke=OUT, sw=2.5) + circle(x - r * 0.3, y - r * 0.3, r * 0.4, fill="#5aa04e"))
    # the road from each level to the next
    road = " ".join(("M" if k == 0 else "L") + f"{x},{y}" for k, (x, y) in enumerate(MAP_POINTS))
    s.append(path(road, stroke=OUT, sw=14, op=0.7) + path(road, stroke="#f3e6c0", sw=8, extra='stroke-dasharray="14,10"'))
    # a point for each level, with a plate under it for its number
    for n, (x, y) in enumerate(MAP_POINTS, 1):
        s.append(rect(x - 20, label_y(n, y) - 13, 40, 26, fill="#2b211c", op=0.8, rx=8))
        if n == 15:
            continue  # the same point as level 8
        s.append(circle(x, y + 3, 18, fill="#000000", op=0.3) + circle(x, y, 18, fill="#c0392b", stroke=OUT, sw=4) +
                 circle(x, y, 8, fill="#ffffff", stroke=OUT, sw=2))
    # a compass rose in the free space at the right
    cx, cy = 1366, 420
    s.append(circle(cx, cy, 44, fill="#f3e6c0", stroke=OUT, sw=3) +
             poly([(cx, cy - 40), (cx + 10, cy), (cx, cy + 40), (cx - 10, cy)], fill="#c0392b", stroke=OUT, sw=2.5) +
             poly([(cx - 40, cy), (cx, cy - 10), (cx + 40, cy), (cx, cy + 10)], fill="#2b211c", stroke=OUT, sw=2.5))
    # a frame round the whole sheet
    s.append(rect(4, 4, MAP_W - 8, MAP_H - 8, stroke="#6b4426", sw=8) + rect(14, 14, MAP_W - 28, MAP_H - 28, stroke="#6b4426", sw=2))
    return "".join(s)


def marker(defs, i=0):
    cx, cy = 48, 84
    return (circle(cx, cy, 30, stroke=OUT, sw=12) + circle(cx, cy, 30, stroke="#ffd23c", sw=7) +
            poly([(cx - 20, 8), (cx + 20, 8), (cx + 20, 26), (cx + 32, 26), (cx, 52), (cx - 32, 26), (cx - 20, 26)],
                 fill="#ffd23c", stroke=OUT, sw=4))


def done_mark(defs, i=0):
    return (circle(28, 28, 22, fill="#2f8a2e", stroke=OUT, sw=4) +
            path("M17,29 L25,37 L40,20", stroke=OUT, sw=9) + path("M17,29 L25,37 L40,20", stroke="#ffffff", sw=5))


def main():
    save("spr_warbutt", 260, 100, 1, war_button)
    save("spr_modes_bg", 1136, 640, 1, modes_bg)
    for kind, name in (("mission", "spr_missionmode"), ("defend", "spr_defend_mode"), ("rescue", "spr_rescuemode"),
                       ("duel", "spr_duel_mode")):
        save(name, 200, 200, 1, mode_button(kind))
        save(f"spr_{kind}_bg", 1136, 640, 1, briefing_bg(kind))
    save("spr_backtoselect", 200, 90, 1, button(200, 90, BROWN, arrow_back))
    save("spr_khung_go", 300, 110, 1, button(300, 110, GREEN, lambda cx, cy, s: play_icon(cx, cy, s * 0.42), "START", 38))
    save("spr_mapbutt", 240, 90, 1, button(240, 90, BLUE, map_icon, "MAP", 30))
    save("spr_huntbutt", 220, 90, 1, button(220, 90, RED, crosshair_icon, "GO", 34))
    save("spr_map", MAP_W, MAP_H, 1, campaign_map)
    save("spr_select", 96, 120, 1, marker)
    save("spr_map_done", 56, 56, 1, done_mark)
