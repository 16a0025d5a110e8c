"""The weapons seen from behind the player's right shoulder, the sight and the
weapon buttons and pick-ups."""
import math

from svgkit import OUT, circle, ellipse, g, line, path, poly, rect, rot, save, star_pts

STEEL = "#3b4148"
STEEL_LIGHT = "#6b747e"
WOOD = "#9a5a2c"
WOOD_LIGHT = "#c07a3e"


def sight(defs, i=0):
    s = [circle(60, 60, 44, stroke="#ffffff", sw=9, op=0.6), circle(60, 60, 44, stroke="#e3262b", sw=4)]
    for x1, y1, x2, y2 in ((60, 4, 60, 40), (60, 80, 60, 116), (4, 60, 40, 60), (80, 60, 116, 60)):
        s.append(line(x1, y1, x2, y2, "#ffffff", 7, 0.6) + line(x1, y1, x2, y2, "#e3262b", 3))
    s.append(circle(60, 60, 4, fill="#e3262b", stroke="#ffffff", sw=1.5))
    return "".join(s)


def round_button(fill="#f7f1e3", ring="#e8a23a", w=90, h=90):
    r = min(w, h) / 2 - 4
    return (circle(w / 2, h / 2 + 3, r, fill="#000000", op=0.25) + circle(w / 2, h / 2, r, fill=ring, stroke=OUT, sw=4) +
            circle(w / 2, h / 2, r - 9, fill=fill))


def crate_pickup(defs, i, rocket):
    s = [circle(45, 45, 42, fill="#ffe066", op=0.35), rect(12, 22, 66, 52, fill="#5a6a3a", stroke=OUT, sw=4, rx=5),
         rect(12, 22, 66, 14, fill="#3f4a28", stroke=OUT, sw=3, rx=4)]
    if rocket:
        s.append(g([rect(24, 46, 40, 12, fill="#b7322a", stroke=OUT, sw=2.5, rx=4),
                    poly([(64, 46), (76, 52), (64, 58)], fill="#dcdcdc", stroke=OUT, sw=2),
                    poly([(24, 46), (16, 40), (16, 64), (24, 58)], fill="#3f4a28", stroke=OUT, sw=2)]))
    else:
        for k in range(4):
            x = 22 + k * 13
            s.append(rect(x, 42, 9, 26, fill="#d9a441", stroke=OUT, sw=2, rx=2) +
                     path(f"M{x},{46} L{x + 4.5},{38} L{x + 9},{46} Z", fill="#b0703a", stroke=OUT, sw=1.5))
    return "".join(s)


def swap_button(defs, i=0):
    s = [round_button()]
    s.append(path("M24,38 A24,24 0 0 1 64,32", stroke=OUT, sw=7) + path("M24,38 A24,24 0 0 1 64,32", stroke="#3d8a3a", sw=4))
    s.append(poly([(70, 22), (70, 40), (56, 36)], fill="#3d8a3a", stroke=OUT, sw=2))
    s.append(path("M66,52 A24,24 0 0 1 26,58", stroke=OUT, sw=7) + path("M66,52 A24,24 0 0 1 26,58", stroke="#3d8a3a", sw=4))
    s.append(poly([(20, 68), (20, 50), (34, 54)], fill="#3d8a3a", stroke=OUT, sw=2))
    s.append(g([rect(30, 42, 30, 7, fill=STEEL, stroke=OUT, sw=2, rx=2), rect(50, 46, 9, 12, fill=WOOD, stroke=OUT, sw=2, rx=2)]))
    return "".join(s)


def reload_button(defs, i=0):
    s = [round_button()]
    s.append(path("M45,20 A25,25 0 1 1 20,45", stroke=OUT, sw=8) + path("M45,20 A25,25 0 1 1 20,45", stroke="#d24a1f", sw=5))
    s.append(poly([(46, 10), (58, 21), (46, 31)], fill="#d24a1f", stroke=OUT, sw=2))
    s.append(rect(40, 34, 10, 24, fill="#d9a441", stroke=OUT, sw=2, rx=2) + path("M40,38 L45,28 L50,38 Z", fill="#b0703a", stroke=OUT, sw=1.5))
    return "".join(s)


def main():
    guns = {"spr_gun1911": "rifle", "spr_m200": "sniper", "spr_gun3": "shotgun", "spr_gun4": "smg",
            "spr_gun5": "mg", "spr_gun6": "assault", "spr_gun7": "heavy", "spr_gun8": "rocket"}
    for name, kind in guns.items():
        save(name, 260, 200, 3, gun_view(kind))
    save("spr_tank_gun", 300, 200, 3, gun_view("tank", 300, 200))
    save("spr_sight", 120, 120, 1, sight)
    save("spr_dan_mac", 90, 90, 1, lambda d, i: crate_pickup(d, i, False))
    save("spr_dan_roc", 90, 90, 1, lambda d, i: crate_pickup(d, i, True))
    save("spr_thaysung", 90, 90, 1, swap_button)
    save("spr_reload", 90, 90, 1, reload_button)


# ---- the weapons seen from behind the player's right shoulder: the butt is
# near (large, lower right), the muzzle far (small, upper left).
class Axis:
    def __init__(self, butt, muzzle, near_w, far_w):
        self.b, self.m = butt, muzzle
        dx, dy = muzzle[0] - butt[0], muzzle[1] - butt[1]
        ln = math.hypot(dx, dy)
        self.u = (dx / ln, dy / ln)
        self.n = (-self.u[1], self.u[0])  # points to the gun's underside
        if self.n[1] < 0:
            self.n = (-self.n[0], -self.n[1])
        self.w0, self.w1 = near_w, far_w

    def at(self, t, off=0.0):
        """Point at fraction t from butt to muzzle, off (in widths at t) toward the underside."""
        w = self.width(t)
        return (self.b[0] + (self.m[0] - self.b[0]) * t + self.n[0] * off * w,
                self.b[1] + (self.m[1] - self.b[1]) * t + self.n[1] * off * w)

    def width(self, t):
        return self.w0 + (self.w1 - self.w0) * t

    def part(self, t0, t1, top, bottom, fill, sw=3):
        """A piece between t0 and t1 spanning from top to bottom (in widths)."""
        pts = [self.at(t0, top), self.at(t1, top), self.at(t1, bottom), self.at(t0, bottom)]
        return poly(pts, fill=fill, stroke=OUT, sw=sw)

    def hang(self, t, top, depth, length, fill, slant=0.25):
        """A piece hanging below the gun (grip, magazine) at t, `depth` widths down."""
        a, b = self.at(t, top), self.at(t + length, top)
        w = self.width(t)
        d = (self.n[0] * depth * w + self.u[0] * slant * depth * w, self.n[1] * depth * w + self.u[1] * slant * depth * w)
        return poly([a, b, (b[0] + d[0], b[1] + d[1]), (a[0] + d[0], a[1] + d[1])], fill=fill, stroke=OUT, sw=3)

    def ring(self, t, off, r, fill):
        x, y = self.at(t, off)
        return ellipse(x, y, r * self.width(t) * 0.5, r * self.width(t) * 0.62, fill=fill, stroke=OUT, sw=2.5,
                       rot=math.degrees(math.atan2(self.u[1], self.u[0])))


def behind_view(kind):
    A = Axis((218, 160), (30, 42), 54, 12)
    s = []
    if kind == "rifle":
        s += [A.part(0, 0.34, -0.5, 0.5, WOOD), A.part(0, 0.05, -0.5, 0.5, "#3a2a20"),
              A.part(0.06, 0.3, -0.35, -0.1, WOOD_LIGHT, 0), A.hang(0.3, 0.3, 0.8, 0.06, WOOD),
              A.part(0.3, 0.52, -0.45, 0.45, STEEL_LIGHT), A.part(0.5, 0.74, -0.2, 0.5, WOOD),
              A.part(0.5, 1.0, -0.45, 0.05, STEEL), A.part(0.32, 0.58, -1.45, -0.55, "#23272c"),
              A.ring(0.32, -1.0, 0.95, "#5fa8d8"), A.ring(0.58, -1.0, 0.9, "#23272c")]
    elif kind == "sniper":
        s += [A.part(0, 0.34, -0.5, 0.55, "#2d3a2a"), A.part(0, 0.05, -0.5, 0.55, "#1c2024"),
              A.hang(0.3, 0.3, 0.9, 0.06, "#2d3a2a"), A.part(0.3, 0.56, -0.45, 0.45, "#3d4b39"),
              A.part(0.52, 1.0, -0.3, 0.15, STEEL), A.part(0.97, 1.0, -0.6, 0.45, "#1c2024"),
              A.part(0.28, 0.62, -1.7, -0.55, "#1c2024"), A.ring(0.28, -1.1, 1.1, "#5fa8d8"),
              A.ring(0.62, -1.1, 1.15, "#1c2024"),
              path("M{:.0f},{:.0f} l-14,40 M{:.0f},{:.0f} l10,36".format(*A.at(0.8, 0.1), *A.at(0.8, 0.1)), stroke=OUT, sw=5)]
    elif kind == "shotgun":
        s += [A.part(0, 0.36, -0.5, 0.5, WOOD), A.part(0, 0.05, -0.5, 0.5, "#3a2a20"), A.hang(0.32, 0.3, 0.8, 0.06, WOOD),
              A.part(0.34, 0.5, -0.5, 0.45, STEEL_LIGHT), A.part(0.5, 1.0, -0.55, -0.05, STEEL),
              A.part(0.5, 1.0, -0.05, 0.45, STEEL_LIGHT), A.part(0.55, 0.75, 0.3, 0.8, WOOD_LIGHT)]
    elif kind == "smg":
        s += [A.part(0, 0.08, -0.35, 0.35, "#1c2024"), A.part(0.08, 0.3, -0.1, 0.1, "#1c2024", 2),
              A.part(0.3, 0.62, -0.55, 0.5, "#2a2e33"), A.hang(0.34, 0.4, 1.0, 0.06, "#1c2024"),
              A.hang(0.5, 0.4, 1.7, 0.07, "#1c2024", 0.1), A.part(0.6, 1.0, -0.3, 0.2, STEEL),
              A.part(0.9, 1.0, -0.5, 0.4, "#1c2024")]
    elif kind == "mg":
        s += [A.part(0, 0.3, -0.5, 0.5, "#2a2e33"), A.hang(0.26, 0.35, 0.9, 0.06, "#1c2024"),
              A.part(0.28, 0.6, -0.65, 0.6, "#2a2e33"), A.hang(0.36, 0.5, 1.4, 0.14, "#4b5a33", 0.0),
              A.part(0.58, 1.0, -0.5, 0.35, STEEL_LIGHT)]
        for k in range(6):
            x, y = A.at(0.64 + k * 0.06, -0.08)
            s.append(circle(x, y, A.width(0.64 + k * 0.06) * 0.14, fill="#23272c"))
        for k in range(5):
            x, y = A.at(0.36 + k * 0.03, 1.9)
            s.append(rect(x - 4, y - 9 + k * 2, 8, 18, fill="#d9a441", stroke=OUT, sw=1.5, rx=2))
    elif kind == "assault":
        s += [A.part(0, 0.3, -0.45, 0.55, "#5a6148"), A.part(0, 0.05, -0.45, 0.55, "#2a2e33"),
              A.hang(0.3, 0.35, 1.0, 0.06, "#3d4233"), A.part(0.28, 0.6, -0.55, 0.5, "#3d4233"),
              A.hang(0.46, 0.4, 1.8, 0.08, "#2a2e33", -0.3), A.part(0.58, 0.8, -0.45, 0.45, "#5a6148"),
              A.part(0.78, 1.0, -0.2, 0.2, STEEL), A.part(0.34, 0.5, -1.1, -0.55, "#1c2024")]
    elif kind == "heavy":
        s += [A.part(0, 0.3, -0.5, 0.6, "#8c7a55"), A.part(0, 0.05, -0.5, 0.6, "#2a2e33"),
              A.hang(0.3, 0.35, 0.9, 0.06, "#8c7a55"), A.part(0.28, 0.58, -0.6, 0.55, "#b59d6b"),
              A.part(0.56, 1.0, -0.3, 0.2, STEEL), A.part(0.92, 1.0, -0.8, 0.7, "#8c7a55"),
              A.part(0.3, 0.6, -1.6, -0.6, "#1c2024"), A.ring(0.3, -1.1, 1.0, "#5fa8d8")]
    elif kind == "rocket":
        s += [A.part(0, 1.0, -0.6, 0.6, "#5a6a3a"), A.part(0, 0.06, -0.7, 0.7, "#3f4a28"),
              A.part(0.88, 0.94, -0.7, 0.7, "#3f4a28"), A.hang(0.3, 0.55, 0.8, 0.06, "#2a2e33"),
              A.hang(0.5, 0.55, 0.7, 0.06, "#2a2e33"), A.part(0.3, 0.45, -1.4, -0.6, "#1c2024"),
              A.part(0.1, 0.9, -0.45, -0.3, "#8fa060", 0), A.ring(1.0, 0, 1.5, "#b7322a"), A.ring(1.0, 0, 0.7, "#1c2024")]
    elif kind == "tank":
        B = Axis((250, 126), (24, 60), 90, 22)
        s += [B.part(0, 0.45, -0.6, 0.7, "#6b7a4a"), B.part(0, 0.1, -0.6, 0.7, "#55603d"),
              B.part(0.4, 1.0, -0.28, 0.28, "#55603d"), B.part(0.92, 1.0, -0.45, 0.45, "#3f4a28"),
              B.part(0.15, 0.35, -0.95, -0.6, "#3f4a28")]
        return "".join(s), B
    return "".join(s), A


def gun_view(kind, w=260, h=200):
    def draw(defs, i):
        body, A = behind_view(kind)
        # recoil: the gun jumps back toward the player and its muzzle rises
        kick = [(0, 0, 0), (4, 3, -1.5), (8, 6, -3)][i]
        s = [g(body, f"translate({kick[0]},{kick[1]}) " + rot(kick[2], A.b[0], A.b[1]))]
        mx, my = A.at(1.0)
        fx, fy = mx + A.u[0] * 16 + kick[0], my + A.u[1] * 16 + kick[1]
        if i == 1:
            s.append(poly(star_pts(fx, fy, 26, 10, 7), fill="#ffb52e", stroke=OUT, sw=2))
            s.append(poly(star_pts(fx, fy, 14, 6, 7, -60), fill="#fff6b3"))
        if i == 2:
            s.append(circle(fx - 4, fy - 8, 10, fill="#d8d2cc", op=0.7) + circle(fx - 14, fy - 18, 7, fill="#d8d2cc", op=0.5))
        return "".join(s)
    return draw
