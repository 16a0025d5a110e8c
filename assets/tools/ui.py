"""Buttons, banners, HUD pieces, store items and the ground medallions."""
import math

from svgkit import OUT, circle, ellipse, g, line, path, poly, rect, rot, save, star_pts

# ---- block letters drawn as strokes (no text elements in the pictures)
GLYPHS = {
    "A": [[(0, 6), (2, 0), (4, 6)], [(0.7, 4), (3.3, 4)]],
    "C": [[(4, 1), (3, 0), (1, 0), (0, 1), (0, 5), (1, 6), (3, 6), (4, 5)]],
    "D": [[(0, 0), (0, 6), (2.5, 6), (4, 4.5), (4, 1.5), (2.5, 0), (0, 0)]],
    "E": [[(4, 0), (0, 0), (0, 6), (4, 6)], [(0, 3), (3, 3)]],
    "G": [[(4, 1), (3, 0), (1, 0), (0, 1), (0, 5), (1, 6), (3, 6), (4, 5), (4, 3.5), (2.2, 3.5)]],
    "H": [[(0, 0), (0, 6)], [(4, 0), (4, 6)], [(0, 3), (4, 3)]],
    "I": [[(2, 0), (2, 6)], [(1, 0), (3, 0)], [(1, 6), (3, 6)]],
    "L": [[(0, 0), (0, 6), (4, 6)]],
    "M": [[(0, 6), (0, 0), (2, 3.5), (4, 0), (4, 6)]],
    "N": [[(0, 6), (0, 0), (4, 6), (4, 0)]],
    "O": [[(1, 0), (3, 0), (4, 1), (4, 5), (3, 6), (1, 6), (0, 5), (0, 1), (1, 0)]],
    "P": [[(0, 6), (0, 0), (3, 0), (4, 1), (4, 2.5), (3, 3.5), (0, 3.5)]],
    "R": [[(0, 6), (0, 0), (3, 0), (4, 1), (4, 2.5), (3, 3.5), (0, 3.5)], [(2, 3.5), (4, 6)]],
    "S": [[(4, 1), (3, 0), (1, 0), (0, 1), (0, 2), (1, 3), (3, 3), (4, 4), (4, 5), (3, 6), (1, 6), (0, 5)]],
    "T": [[(0, 0), (4, 0)], [(2, 0), (2, 6)]],
    "U": [[(0, 0), (0, 5), (1, 6), (3, 6), (4, 5), (4, 0)]],
    "V": [[(0, 0), (2, 6), (4, 0)]],
    "1": [[(1, 1), (2.2, 0), (2.2, 6)], [(1, 6), (3.4, 6)]],
    "2": [[(0, 1), (1, 0), (3, 0), (4, 1), (4, 2.2), (0, 6), (4, 6)]],
    "3": [[(0, 0.6), (1, 0), (3, 0), (4, 1), (4, 2), (3, 3), (1.6, 3)], [(3, 3), (4, 4), (4, 5), (3, 6), (1, 6), (0, 5.4)]],
    "4": [[(3, 6), (3, 0), (0, 4.2), (4, 4.2)]],
    "5": [[(4, 0), (0.4, 0), (0, 2.8), (3, 2.6), (4, 3.6), (4, 5), (3, 6), (1, 6), (0, 5.2)]],
    "6": [[(3.6, 0.4), (2.4, 0), (1, 0), (0, 1.4), (0, 5), (1, 6), (3, 6), (4, 5), (4, 3.8), (3, 2.8), (1, 2.8), (0, 3.8)]],
    "7": [[(0, 0), (4, 0), (1.5, 6)]],
    "8": [[(1, 0), (3, 0), (4, 1), (4, 2), (3, 3), (1, 3), (0, 4), (0, 5), (1, 6), (3, 6), (4, 5), (4, 4), (3, 3)],
          [(1, 3), (0, 2), (0, 1), (1, 0)]],
}


def text_width(s, size, gap=1.7):
    k = size / 6
    w = 0
    for ch in s:
        w += (3 if ch == " " else 4 + gap) * k
    return w - gap * k


def letters(s, x, y, size, colour="#ffffff", outline=OUT, weight=None, centre=True, shade=None):
    """Stroke letters with their top-left at (x, y) (or centred on x)."""
    k = size / 6
    sw = weight or size * 0.2
    if centre:
        x -= text_width(s, size) / 2
    strokes = []
    cx = x
    for ch in s:
        if ch == " ":
            cx += 3 * k
            continue
        for pl in GLYPHS[ch]:
            strokes.append([(cx + px * k, y + py * k) for px, py in pl])
        cx += (4 + 1.7) * k
    out = []

    def pl_attr(pts):
        return " ".join(f"{a:.1f},{b:.1f}" for a, b in pts)

    if shade:
        for pts in strokes:
            out.append(f'<polyline points="{pl_attr([(a + sw * 0.35, b + sw * 0.45) for a, b in pts])}" fill="none" '
                       f'stroke="{shade}" stroke-width="{sw + sw * 0.9:.1f}" stroke-linejoin="round" stroke-linecap="round"/>')
    for pts in strokes:
        out.append(f'<polyline points="{pl_attr(pts)}" fill="none" stroke="{outline}" stroke-width="{sw + sw * 0.9:.1f}" '
                   f'stroke-linejoin="round" stroke-linecap="round"/>')
    for pts in strokes:
        out.append(f'<polyline points="{pl_attr(pts)}" fill="none" stroke="{colour}" stroke-width="{sw:.1f}" '
                   f'stroke-linejoin="round" stroke-linecap="round"/>')
    return "".join(out)


# ---- shared button body
def plate(w, h, fill, edge, rx=None, inset=4):
    rx = rx if rx is not None else h / 2 - inset
    return (rect(inset, inset + 5, w - 2 * inset, h - 2 * inset - 4, fill="#000000", op=0.3, rx=rx) +
            rect(inset, inset, w - 2 * inset, h - 2 * inset - 4, fill=edge, stroke=OUT, sw=4, rx=rx) +
            rect(inset + 6, inset + 5, w - 2 * inset - 12, h - 2 * inset - 18, fill=fill, rx=max(0, rx - 6)) +
            rect(inset + 16, inset + 9, w - 2 * inset - 32, (h - 2 * inset) * 0.16, fill="#ffffff", op=0.35,
                 rx=(h - 2 * inset) * 0.08))


GREEN = ("#5cbf4a", "#2f8a2e")
ORANGE = ("#ffb43a", "#d0741a")
BLUE = ("#4aa6e0", "#1f6aa8")
RED = ("#ef5a45", "#a8281f")
PURPLE = ("#a47ce0", "#6a45a8")
BROWN = ("#c99a62", "#8c5f33")


def play_icon(cx, cy, r, colour="#ffffff"):
    return poly([(cx - r * 0.6, cy - r), (cx + r, cy), (cx - r * 0.6, cy + r)], fill=colour, stroke=OUT, sw=3)


def cart_icon(cx, cy, s, colour="#ffffff"):
    k = s / 40
    return (path(f"M{cx - 22 * k},{cy - 16 * k} L{cx - 14 * k},{cy - 16 * k} L{cx - 6 * k},{cy + 8 * k} L{cx + 18 * k},{cy + 8 * k} "
                 f"L{cx + 22 * k},{cy - 8 * k} L{cx - 10 * k},{cy - 8 * k}", stroke=OUT, sw=9 * k) +
            path(f"M{cx - 22 * k},{cy - 16 * k} L{cx - 14 * k},{cy - 16 * k} L{cx - 6 * k},{cy + 8 * k} L{cx + 18 * k},{cy + 8 * k} "
                 f"L{cx + 22 * k},{cy - 8 * k} L{cx - 10 * k},{cy - 8 * k}", stroke=colour, sw=5 * k) +
            circle(cx - 3 * k, cy + 17 * k, 4.5 * k, fill=colour, stroke=OUT, sw=2.5) +
            circle(cx + 15 * k, cy + 17 * k, 4.5 * k, fill=colour, stroke=OUT, sw=2.5))


def arrow_back(cx, cy, s, colour="#ffffff"):
    k = s / 40
    return poly([(cx - 20 * k, cy), (cx - 2 * k, cy - 18 * k), (cx - 2 * k, cy - 8 * k), (cx + 20 * k, cy - 8 * k),
                 (cx + 20 * k, cy + 8 * k), (cx - 2 * k, cy + 8 * k), (cx - 2 * k, cy + 18 * k)], fill=colour, stroke=OUT, sw=3)


def house_icon(cx, cy, s, colour="#ffffff"):
    k = s / 40
    return (poly([(cx - 22 * k, cy - 2 * k), (cx, cy - 22 * k), (cx + 22 * k, cy - 2 * k), (cx + 15 * k, cy - 2 * k),
                  (cx + 15 * k, cy + 18 * k), (cx - 15 * k, cy + 18 * k), (cx - 15 * k, cy - 2 * k)], fill=colour, stroke=OUT, sw=3) +
            rect(cx - 5 * k, cy + 4 * k, 10 * k, 14 * k, fill="#8c5f33", stroke=OUT, sw=2))


def restart_icon(cx, cy, s, colour="#ffffff"):
    k = s / 40
    r = 17 * k
    d = f"M{cx + r:.1f},{cy:.1f} A{r:.1f},{r:.1f} 0 1 1 {cx:.1f},{cy - r:.1f}"
    return (path(d, stroke=OUT, sw=12 * k) + path(d, stroke=colour, sw=6 * k) +
            poly([(cx - 2 * k, cy - r - 11 * k), (cx + 12 * k, cy - r), (cx - 2 * k, cy - r + 11 * k)], fill=colour, stroke=OUT, sw=2.5))


def next_icon(cx, cy, s, colour="#ffffff"):
    k = s / 40
    return (poly([(cx - 20 * k, cy - 16 * k), (cx, cy), (cx - 20 * k, cy + 16 * k)], fill=colour, stroke=OUT, sw=3) +
            poly([(cx, cy - 16 * k), (cx + 20 * k, cy), (cx, cy + 16 * k)], fill=colour, stroke=OUT, sw=3))


def map_icon(cx, cy, s, colour="#ffffff"):
    k = s / 40
    s1 = poly([(cx - 22 * k, cy - 14 * k), (cx - 8 * k, cy - 20 * k), (cx + 8 * k, cy - 14 * k), (cx + 22 * k, cy - 20 * k),
               (cx + 22 * k, cy + 14 * k), (cx + 8 * k, cy + 20 * k), (cx - 8 * k, cy + 14 * k), (cx - 22 * k, cy + 20 * k)],
              fill=colour, stroke=OUT, sw=3)
    s2 = path(f"M{cx - 8 * k},{cy - 20 * k} L{cx - 8 * k},{cy + 14 * k} M{cx + 8 * k},{cy - 14 * k} L{cx + 8 * k},{cy + 20 * k}",
              stroke="#b0a48c", sw=2)
    pin = (path(f"M{cx + 2 * k},{cy + 6 * k} C{cx - 10 * k},{cy - 6 * k} {cx - 6 * k},{cy - 18 * k} {cx + 2 * k},{cy - 18 * k} "
                f"C{cx + 10 * k},{cy - 18 * k} {cx + 14 * k},{cy - 6 * k} {cx + 2 * k},{cy + 6 * k} Z", fill="#e3262b", stroke=OUT, sw=2.5) +
           circle(cx + 2 * k, cy - 10 * k, 3.5 * k, fill="#ffffff"))
    return s1 + s2 + pin


def star_icon(cx, cy, r, colour="#ffe066"):
    return poly(star_pts(cx, cy, r, r * 0.45), fill=colour, stroke=OUT, sw=3)


def grid_icon(cx, cy, s, colour="#ffffff"):
    k = s / 40
    out = ""
    for dx in (-1, 1):
        for dy in (-1, 1):
            out += rect(cx + dx * 11 * k - 9 * k, cy + dy * 11 * k - 9 * k, 18 * k, 18 * k, fill=colour, stroke=OUT, sw=2.5, rx=4 * k)
    return out


def bolt_icon(cx, cy, s, colour="#ffe066"):
    k = s / 40
    return poly([(cx + 6 * k, cy - 24 * k), (cx - 14 * k, cy + 4 * k), (cx - 1 * k, cy + 4 * k), (cx - 8 * k, cy + 24 * k),
                 (cx + 14 * k, cy - 6 * k), (cx + 1 * k, cy - 6 * k)], fill=colour, stroke=OUT, sw=3)


def shell_icon(cx, cy, s, body="#6b7a4a", a=30):
    k = s / 40
    sh = [rect(cx - 8 * k, cy - 6 * k, 16 * k, 26 * k, fill=body, stroke=OUT, sw=3, rx=2),
          path(f"M{cx - 8 * k},{cy - 6 * k} C{cx - 8 * k},{cy - 18 * k} {cx - 3 * k},{cy - 24 * k} {cx},{cy - 26 * k} "
               f"C{cx + 3 * k},{cy - 24 * k} {cx + 8 * k},{cy - 18 * k} {cx + 8 * k},{cy - 6 * k} Z", fill="#c9a23a", stroke=OUT, sw=3),
          rect(cx - 9 * k, cy + 12 * k, 18 * k, 5 * k, fill="#c79a3a", stroke=OUT, sw=2)]
    return g(sh, rot(a, cx, cy))


def cartridge(cx, top, h, w=None):
    w = w or h * 0.3
    return (rect(cx - w / 2, top + h * 0.3, w, h * 0.62, fill="#d9a441", stroke=OUT, sw=2.5, rx=2) +
            path(f"M{cx - w / 2},{top + h * 0.32} C{cx - w / 2},{top + h * 0.1} {cx},{top} {cx},{top} "
                 f"C{cx},{top} {cx + w / 2},{top + h * 0.1} {cx + w / 2},{top + h * 0.32} Z", fill="#c0703a", stroke=OUT, sw=2.5) +
            rect(cx - w / 2 - 1.5, top + h * 0.88, w + 3, h * 0.1, fill="#b8862e", stroke=OUT, sw=2) +
            rect(cx - w / 2 + w * 0.18, top + h * 0.36, w * 0.18, h * 0.48, fill="#ffffff", op=0.45))


def stopwatch(cx, cy, r):
    return (rect(cx - r * 0.18, cy - r * 1.32, r * 0.36, r * 0.3, fill="#8e9aa6", stroke=OUT, sw=2.5) +
            circle(cx, cy, r, fill="#f7f1e3", stroke=OUT, sw=4) + circle(cx, cy, r * 0.78, fill="none", stroke="#8e9aa6", sw=2) +
            path(f"M{cx},{cy} L{cx},{cy - r * 0.62} M{cx},{cy} L{cx + r * 0.45},{cy + r * 0.2}", stroke="#d24a1f", sw=4) +
            circle(cx, cy, r * 0.1, fill=OUT))


def plus_badge(cx, cy, r=16):
    return (circle(cx, cy, r, fill="#5cbf4a", stroke=OUT, sw=3) +
            path(f"M{cx - r * 0.5},{cy} L{cx + r * 0.5},{cy} M{cx},{cy - r * 0.5} L{cx},{cy + r * 0.5}", stroke="#ffffff", sw=r * 0.32))


def coin_icon(cx, cy, r):
    return (circle(cx, cy, r, fill="#d79a12", stroke=OUT, sw=3) + circle(cx - r * 0.08, cy, r * 0.8, fill="#ffd23c") +
            circle(cx - r * 0.08, cy, r * 0.5, fill="none", stroke="#d79a12", sw=3) +
            ellipse(cx - r * 0.4, cy - r * 0.42, r * 0.22, r * 0.12, fill="#ffffff", op=0.7, rot=-35))


# ---- menu and screen buttons
def button(w, h, colours, icon, word=None, word_size=None):
    def draw(defs, i):
        s = [plate(w, h, *colours)]
        if word:
            ws = word_size or h * 0.34
            icon_w = h * 0.56
            total = icon_w + 14 + text_width(word, ws)
            x0 = w / 2 - total / 2
            s.append(icon(x0 + icon_w / 2, h / 2 - 2, icon_w))
            s.append(letters(word, x0 + icon_w + 14, h / 2 - 2 - ws / 2, ws, centre=False))
        else:
            s.append(icon(w / 2, h / 2 - 2, h * 0.52))
        return "".join(s)
    return draw


def round_store(defs, i=0):
    return (circle(60, 65, 54, fill="#000000", op=0.3) + circle(60, 60, 54, fill=ORANGE[1], stroke=OUT, sw=4) +
            circle(60, 58, 45, fill=ORANGE[0]) + ellipse(60, 30, 28, 9, fill="#ffffff", op=0.35) + cart_icon(60, 58, 56))


# ---- result banners
def ribbon(w, h, fill, edge, deco):
    def draw(defs, i):
        s = []
        # folded ends
        for side in (-1, 1):
            x = w / 2 + side * (w / 2 - 70)
            s.append(poly([(x, 70), (x + side * 66, 64), (x + side * 40, 112), (x + side * 66, 160), (x, 150)],
                          fill=edge, stroke=OUT, sw=4))
        s.append(path(f"M60,44 Q{w / 2},20 {w - 60},44 L{w - 60},150 Q{w / 2},126 60,150 Z", fill=fill, stroke=OUT, sw=5))
        s.append(path(f"M76,58 Q{w / 2},36 {w - 76},58", stroke="#ffffff", sw=5, op=0.4))
        # the game writes the result over the middle of the ribbon, so the
        # ribbon carries no words, only a darker band for the title to sit on
        s.append(path(f"M96,74 Q{w / 2},56 {w - 96},74 L{w - 96},124 Q{w / 2},106 96,124 Z", fill=edge, op=0.55))
        s.append(deco(w))
        return "".join(s)
    return draw


def hourglass_deco(w):
    """Time ran out: an hourglass on the ribbon's top edge."""
    x = w / 2
    return (rect(x - 26, 2, 52, 8, fill="#8c5f33", stroke=OUT, sw=3, rx=3) +
            rect(x - 26, 50, 52, 8, fill="#8c5f33", stroke=OUT, sw=3, rx=3) +
            path(f"M{x - 20},10 L{x + 20},10 L{x + 3},30 L{x + 20},50 L{x - 20},50 L{x - 3},30 Z", fill="#e8f4ff", stroke=OUT, sw=3) +
            path(f"M{x - 12},46 L{x + 12},46 L{x},36 Z", fill="#f2b52a"))


# ---- HUD
def reload_key(defs, i=0):
    s = [rect(4, 6, 321, 84, fill="#000000", op=0.3, rx=24),
         rect(4, 2, 321, 84, fill="#3a4350", stroke=OUT, sw=4, rx=24),
         rect(12, 8, 305, 66, fill="#56616f", rx=18),
         rect(24, 12, 281, 12, fill="#ffffff", op=0.2, rx=6)]
    for k in range(6):
        s.append(cartridge(110 + k * 22, 20, 50, 14))
    r = 24
    cx, cy = 56, 44
    d = f"M{cx + r},{cy} A{r},{r} 0 1 1 {cx},{cy - r}"
    s.append(path(d, stroke=OUT, sw=13) + path(d, stroke="#ffd23c", sw=7))
    s.append(poly([(cx - 2, cy - r - 12), (cx + 13, cy - r), (cx - 2, cy - r + 12)], fill="#ffd23c", stroke=OUT, sw=2.5))
    s.append(poly([(258, 26), (290, 44), (258, 62)], fill="#ffd23c", stroke=OUT, sw=3))
    return "".join(s)


def strike_icon(kind):
    def draw(defs, i=0):
        fill, edge = (BLUE if kind == "set" else RED)
        s = [circle(62.5, 66, 56, fill="#000000", op=0.3), circle(62.5, 62.5, 56, fill=edge, stroke=OUT, sw=5),
             circle(62.5, 60, 46, fill=fill), ellipse(62.5, 32, 30, 10, fill="#ffffff", op=0.35)]
        if kind == "set":
            s.append(bolt_icon(62.5, 62.5, 70))
        else:
            s.append(shell_icon(52, 66, 50, a=-20) + shell_icon(74, 62, 50, a=20))
        return "".join(s)
    return draw


def reloading_sign(defs, i=0):
    s = [rect(2, 4, 196, 42, fill="#000000", op=0.45, rx=12), rect(2, 2, 196, 42, fill="#2b2f35", stroke=OUT, sw=3, rx=12)]
    for k in range(8):
        x = 56 + k * 17
        s.append(poly([(x, 10), (x + 10, 10), (x + 4, 36), (x - 6, 36)], fill="#ffd23c" if k % 2 == 0 else "#2b2f35"))
    s.append(rect(52, 10, 140, 26, fill="none", stroke="#ffd23c", sw=2, rx=4))
    r = 14
    cx, cy = 26, 23
    d = f"M{cx + r},{cy} A{r},{r} 0 1 1 {cx},{cy - r}"
    s.append(path(d, stroke="#ffd23c", sw=5))
    s.append(poly([(cx - 1, cy - r - 7), (cx + 8, cy - r), (cx - 1, cy - r + 7)], fill="#ffd23c"))
    return "".join(s)


def bullet(defs, i=0):
    return cartridge(12, 2, 66, 16)


# ---- gold counter
def khung(defs, i=0):
    return (rect(30, 10, 284, 54, fill="#000000", op=0.3, rx=26) +
            rect(30, 6, 284, 54, fill="#4a2f1c", stroke=OUT, sw=4, rx=26) +
            rect(38, 12, 268, 42, fill="#6b4426", rx=20) + rect(90, 16, 200, 8, fill="#ffffff", op=0.15, rx=4))


def goldshow(defs, i=0):
    return coin_icon(40, 34, 28)


# ---- store
def store_item(icon):
    def draw(defs, i=0):
        s = [rect(6, 10, 148, 96, fill="#000000", op=0.3, rx=18), rect(6, 6, 148, 94, fill="#f7f1e3", stroke=OUT, sw=4, rx=18),
             rect(14, 12, 132, 16, fill="#ffffff", op=0.6, rx=8), icon(), plus_badge(130, 80, 17)]
        return "".join(s)
    return draw


def magazine(cx, cy, h):
    w = h * 0.42
    s = [path(f"M{cx - w / 2},{cy - h / 2} L{cx + w / 2},{cy - h / 2} L{cx + w / 2 + 6},{cy + h / 2} L{cx - w / 2 + 6},{cy + h / 2} Z",
              fill="#3b4148", stroke=OUT, sw=3.5)]
    s.append(cartridge(cx - 4, cy - h / 2 - h * 0.3, h * 0.5, w * 0.5))
    s.append(path(f"M{cx - w / 2 + 5},{cy} L{cx + w / 2},{cy}", stroke="#6b747e", sw=3))
    return "".join(s)


def show_tile(icon, w, h):
    def draw(defs, i=0):
        return (rect(3, 5, w - 6, h - 6, fill="#000000", op=0.3, rx=12) +
                rect(3, 3, w - 6, h - 8, fill="#2f3a44", stroke=OUT, sw=3.5, rx=12) + icon())
    return draw


def pip(defs, i=0):
    return rect(3, 3, 18, 34, fill="#5cbf4a", stroke=OUT, sw=3, rx=5) + rect(7, 7, 5, 22, fill="#ffffff", op=0.45, rx=2)


def rpg_panel(defs, i=0):
    s = [rect(4, 8, 472, 190, fill="#000000", op=0.3, rx=20), rect(4, 4, 472, 186, fill="#8c5f33", stroke=OUT, sw=5, rx=20),
         rect(16, 16, 448, 162, fill="#b07a44", rx=12)]
    for y in (60, 104, 148):
        s.append(line(20, y, 460, y, "#8c5f33", 3))
    for x, y in ((24, 24), (456, 24), (24, 170), (456, 170)):
        s.append(circle(x, y, 5, fill="#5a3a1e", stroke=OUT, sw=2))
    return "".join(s)


def small_button(icon):
    def draw(defs, i=0):
        return plate(120, 44, *GREEN, inset=2) + icon() + plus_badge(98, 20, 11)
    return draw


def heart_shape(cx, cy, r, fill="#e8293d"):
    d = (f"M{cx},{cy + r} C{cx - r * 0.5},{cy + r * 0.6} {cx - r * 1.2},{cy + r * 0.1} {cx - r * 1.2},{cy - r * 0.4} "
         f"C{cx - r * 1.2},{cy - r} {cx - r * 0.4},{cy - r * 1.1} {cx},{cy - r * 0.5} "
         f"C{cx + r * 0.4},{cy - r * 1.1} {cx + r * 1.2},{cy - r} {cx + r * 1.2},{cy - r * 0.4} "
         f"C{cx + r * 1.2},{cy + r * 0.1} {cx + r * 0.5},{cy + r * 0.6} {cx},{cy + r} Z")
    return path(d, fill=fill, stroke=OUT, sw=3)


def notenough(defs, i=0):
    s = [rect(6, 10, 508, 76, fill="#000000", op=0.35, rx=20), rect(6, 6, 508, 74, fill=RED[1], stroke=OUT, sw=4, rx=20),
         rect(14, 12, 492, 60, fill=RED[0], rx=14), coin_icon(52, 43, 24),
         path("M30,22 L74,64", stroke=OUT, sw=10), path("M30,22 L74,64", stroke="#ffffff", sw=5),
         letters("NOT ENOUGH GOLD", 292, 30, 26)]
    return "".join(s)


def no_ads(defs, i=0):
    s = [rect(4, 4, 312, 42, fill="#2b2f35", stroke=OUT, sw=3, rx=12),
         rect(24, 14, 40, 22, fill="#f7f1e3", stroke=OUT, sw=2.5, rx=3), path("M20,40 L68,10", stroke="#e3262b", sw=5),
         letters("NO ADS", 180, 13, 24, colour="#ffe066")]
    return "".join(s)


def lock(defs, i=0):
    s = [path("M32,66 L32,44 A28,28 0 0 1 88,44 L88,66", stroke=OUT, sw=20),
         path("M32,66 L32,44 A28,28 0 0 1 88,44 L88,66", stroke="#aeb7c0", sw=12),
         rect(14, 62, 92, 72, fill="#f2b52a", stroke=OUT, sw=5, rx=12), rect(22, 70, 76, 12, fill="#ffffff", op=0.35, rx=6),
         circle(60, 96, 10, fill=OUT), poly([(54, 100), (66, 100), (63, 120), (57, 120)], fill=OUT)]
    return "".join(s)


# ---- ground medallions: a circle of landscape with a ribbon for the score
def chord_x(cx, cy, r, y):
    d = max(0.0, r * r - (y - cy) ** 2)
    return math.sqrt(d)


def band(cx, cy, r, top):
    """The part of the circle under a curve: top = [(x, y)...] from the left
    edge of the circle to the right edge; closed along the lower arc."""
    x0, y0 = top[0]
    x1, y1 = top[-1]
    d = "M" + " L".join(f"{x:.1f},{y:.1f}" for x, y in top)
    d += f" A{r},{r} 0 {1 if (y0 + y1) / 2 < cy else 0} 1 {x0:.1f},{y0:.1f} Z"
    return d


def ridge(cx, cy, r, base, amp, waves, phase=0, n=24):
    """A wavy skyline across the circle from edge to edge at height base."""
    pts = []
    xl = cx - chord_x(cx, cy, r, base)
    xr = cx + chord_x(cx, cy, r, base)
    for k in range(n + 1):
        t = k / n
        x = xl + (xr - xl) * t
        y = base - amp * math.sin(math.pi * waves * t + phase) * (math.sin(math.pi * t) ** 0.5)
        pts.append((x, y))
    pts[0] = (xl, base)
    pts[-1] = (xr, base)
    return pts


# Small creature figures for the medallions, feet at (0, 0), facing left.
def _deer():
    c = "#8a5129"
    return "".join([ellipse(0, -22, 20, 9, fill=c, stroke=OUT, sw=2), path("M-14,-26 L-22,-42 L-28,-40 L-20,-22 Z", fill=c, stroke=OUT, sw=2),
                    path("M-22,-42 l4,-10 M-22,-42 l-6,-10", stroke=c, sw=3),
                    path("M14,-16 l2,16 M6,-16 l0,16 M-10,-16 l-2,16 M-16,-18 l-4,16", stroke=c, sw=3.5)])


def _hen():
    return "".join([ellipse(0, -12, 11, 9, fill="#ffffff", stroke=OUT, sw=2), circle(-9, -22, 6, fill="#ffffff", stroke=OUT, sw=2),
                    poly([(-14, -23), (-19, -21), (-14, -19)], fill="#f0a020"), path("M-11,-28 l2,-5 l2,5", stroke="#e0262a", sw=3),
                    path("M-2,-4 l-1,4 M3,-4 l1,4", stroke="#f0a020", sw=2)])


def _boar():
    c = "#5a4032"
    return "".join([ellipse(0, -14, 18, 11, fill=c, stroke=OUT, sw=2), ellipse(-18, -12, 8, 6, fill=c, stroke=OUT, sw=2),
                    path("M-24,-10 l-3,2", stroke="#f7f1e3", sw=2.5), path("M10,-5 l0,6 M-8,-5 l0,6", stroke=c, sw=4)])


def _fox():
    c = "#d86a24"
    return "".join([path("M14,-14 Q30,-20 28,-4", stroke=c, sw=7), ellipse(0, -12, 14, 7, fill=c, stroke=OUT, sw=2),
                    poly([(-12, -16), (-24, -12), (-12, -8)], fill=c, stroke=OUT, sw=2), poly([(-12, -16), (-14, -24), (-8, -17)], fill=c),
                    path("M8,-6 l0,6 M-6,-6 l0,6", stroke=OUT, sw=2.5)])


CRITTERS = {"deer": _deer, "hen": _hen, "boar": _boar, "fox": _fox}

# Every ground holds the same creatures (which ones come out depends on the
# level): deer, hens, boars and foxes, nearest first.
GROUND_CREATURE_ROW = [("fox", 236, 196, 0.85), ("boar", 186, 200, 0.95), ("deer", 126, 204, 1.05),
                       ("hen", 78, 208, 1.1)]

MEDALLIONS = {
    # sky top, sky bottom, far hills, near ground, accent
    1: ("#ffb38a", "#ffe2b0", "#8fbf7a", "#5d9e4a", "deer"),
    2: ("#8fd0ff", "#d9f1ff", "#a7c96a", "#d7b35a", "barn"),
    3: ("#9fd8c8", "#e6f5e0", "#2f6b3a", "#3f8a45", "pines"),
    4: ("#f59a6a", "#ffd39a", "#9a7a5a", "#7a9a4a", "hills"),
    5: ("#ffcf7a", "#fff0c0", "#e0a860", "#f0c070", "cactus"),
    6: ("#a6c8b0", "#dff0e0", "#5a7a5a", "#4a7a6a", "reeds"),
    7: ("#7aa8e0", "#d0e4ff", "#6a7a9a", "#5a8a4a", "peaks"),
    8: ("#b8c8e0", "#f0f6ff", "#c8d8ea", "#f4f8ff", "snow"),
}


def medallion(n):
    sky_t, sky_b, far, near, accent = MEDALLIONS[n]

    def draw(defs, i=0):
        cx, cy, r = 150, 140, 122
        sky = defs.lin([(0, sky_t), (1, sky_b)])
        s = [circle(cx, cy + 6, r + 16, fill="#000000", op=0.3), circle(cx, cy, r + 16, fill="#d79a12", stroke=OUT, sw=5),
             circle(cx, cy, r + 7, fill="#ffd23c"), circle(cx, cy, r, fill=sky, stroke=OUT, sw=4)]
        if accent == "peaks":
            pk = [(cx - chord_x(cx, cy, r, 170), 170), (cx - 80, 110), (cx - 40, 140), (cx + 10, 60), (cx + 60, 130),
                  (cx + 90, 100), (cx + chord_x(cx, cy, r, 170), 170)]
            s.append(path(band(cx, cy, r, pk), fill=far, stroke=OUT, sw=3))
            s.append(poly([(cx + 10, 60), (cx - 8, 86), (cx + 4, 82), (cx + 12, 92), (cx + 26, 84)], fill="#ffffff"))
        else:
            s.append(path(band(cx, cy, r, ridge(cx, cy, r, 160, 26, 3 if accent != "cactus" else 2, 0.3)), fill=far, stroke=OUT, sw=3))
        # the sun or moon
        sun = {"deer": (110, 96, "#fff4c8"), "hills": (190, 120, "#ffe6a0"), "cactus": (200, 70, "#fff8d8"),
               "snow": (100, 80, "#ffffff")}.get(accent)
        if sun:
            s.insert(4, circle(sun[0], sun[1], 20, fill=sun[2], op=0.9))
        s.append(path(band(cx, cy, r, ridge(cx, cy, r, 196, 10, 2, 1.2)), fill=near, stroke=OUT, sw=3))
        # What the ground holds: the creatures a hunter meets there, standing
        # on its near ground (no scenery the fields never show).
        if accent == "snow":
            for k in range(12):
                fx, fy = 50 + (k * 53) % 200, 40 + (k * 37) % 120
                if (fx - cx) ** 2 + (fy - cy) ** 2 < (r - 8) ** 2:
                    s.append(circle(fx, fy, 3, fill="#ffffff"))
        for kind, x, y, sc in GROUND_CREATURE_ROW:
            s.append(g(CRITTERS[kind](), f"translate({x},{y}) scale({sc})"))
        # the ground's number on a plate at the top
        s.append(rect(cx - 30, 4, 60, 52, fill="#6b4426", stroke=OUT, sw=4, rx=12))
        s.append(letters(str(n), cx, 14, 32, colour="#ffe066"))
        # the ribbon that carries the score text, which the game writes from
        # 150 units left of the centre: it runs a little wider than the medallion
        # so that a seven-digit score still sits on it
        ribbon = [poly([(0, 246), (320, 246), (310, 268), (320, 290), (0, 290), (8, 268)], fill="#4a2f1c", stroke=OUT, sw=4),
                  rect(4, 250, 312, 4, fill="#ffffff", op=0.15)]
        return g(s, "translate(10,0)") + "".join(ribbon)
    return draw


def full(defs, i=0):
    return rect(0, 0, 1136, 640, fill="#0c0a14", op=0.6)


def main():
    save("spr_start", 320, 120, 1, button(320, 120, GREEN, play_icon_sized, "START", 40))
    save("spr_store", 120, 120, 1, round_store)
    save("spr_rate", 240, 90, 1, button(240, 90, BLUE, lambda cx, cy, s: star_icon(cx, cy, s * 0.55), "RATE", 30))
    save("spr_moregame", 240, 90, 1, button(240, 90, PURPLE, grid_icon, "MORE", 30))
    save("spr_back", 180, 90, 1, button(180, 90, BROWN, arrow_back))
    save("spr_backtomenu", 200, 90, 1, button(200, 90, BROWN, house_icon))
    save("spr_restartbut", 260, 100, 1, button(260, 100, ORANGE, restart_icon))
    save("spr_nextlevelbut", 260, 100, 1, button(260, 100, GREEN, next_icon))
    save("spr_backtomap", 260, 100, 1, button(260, 100, BLUE, map_icon))
    save("spr_storebut", 220, 90, 1, button(220, 90, ORANGE, cart_icon))
    save("spr_gameover", 640, 200, 1, ribbon(640, 200, RED[0], RED[1], hourglass_deco))
    # No stars on the ribbon: the result summary rates the level with its own.
    save("spr_levelcom", 640, 200, 1, ribbon(640, 200, GREEN[0], GREEN[1], lambda w: ""))
    save("spr_full", 1136, 640, 1, full)
    save("spr_reload_but", 329, 93, 1, reload_key)
    save("spr_set", 125, 125, 1, strike_icon("set"))
    save("spr_phaohoa", 125, 125, 1, strike_icon("phao"))
    save("spr_reloading", 200, 50, 1, reloading_sign)
    save("spr_bullet", 24, 70, 1, bullet)
    save("spr_khung", 320, 70, 1, khung)
    save("spr_goldshow", 80, 70, 1, goldshow)
    save("spr_lock", 120, 140, 1, lock)
    for n in range(1, 9):
        save(f"spr_cup{n}", 320, 300, 1, medallion(n))
    save("spr_ammo_up", 160, 110, 1, store_item(lambda: magazine(60, 64, 60)))
    save("spr_reloadup", 160, 110, 1, store_item(lambda: stopwatch(62, 62, 30)))
    save("spr_buy_set", 160, 110, 1, store_item(lambda: bolt_icon(62, 58, 72)))
    save("spr_buy_phao", 160, 110, 1, store_item(lambda: shell_icon(62, 60, 62, a=25)))
    save("spr_ammoshow", 90, 60, 1, show_tile(lambda: magazine(45, 34, 36), 90, 60))
    save("spr_reloadshow", 90, 60, 1, show_tile(lambda: stopwatch(45, 32, 18), 90, 60))
    save("spr_setshow", 150, 120, 1, show_tile(lambda: bolt_icon(75, 58, 90), 150, 120))
    save("spr_phahoashow", 150, 120, 1, show_tile(lambda: shell_icon(62, 62, 64, a=-15) + shell_icon(92, 58, 64, a=15), 150, 120))
    save("spr_dem", 24, 40, 1, pip)
    save("spr_rpginstore", 480, 200, 1, rpg_panel)
    save("spr_pwrupbut", 120, 44, 1, small_button(lambda: bolt_icon(44, 21, 30, "#ffe066")))
    save("spr_hpupbut", 120, 44, 1, small_button(lambda: heart_shape(44, 21, 11)))
    save("spr_ammobut", 120, 44, 1, small_button(lambda: cartridge(44, 6, 32, 10)))
    save("spr_notenoughmoney", 520, 90, 1, notenough)
    save("spr_no_ads", 320, 50, 1, no_ads)


def play_icon_sized(cx, cy, s):
    return play_icon(cx, cy, s * 0.42)
