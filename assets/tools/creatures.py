"""The animals: walk cycles (drawn facing right, mirrored for _l) and falls."""
import math

from svgkit import (OUT, circle, ellipse, g, line, path, poly, rot, save, smooth,
                    stroke_line)


def leg(hx, hy, a1, a2, l1, l2, width, colour, hoof=OUT):
    """Hip -> knee -> foot; angles in degrees from straight down, + = forward."""
    kx = hx + l1 * math.sin(math.radians(a1))
    ky = hy + l1 * math.cos(math.radians(a1))
    fx = kx + l2 * math.sin(math.radians(a2))
    fy = ky + l2 * math.cos(math.radians(a2))
    s = stroke_line([(hx, hy), (kx, ky), (fx, fy)], colour, width, ow=2.5)
    if hoof:
        s += circle(fx, fy, width * 0.55, fill=hoof)
    return s


def eye(x, y, r, dead=False):
    if dead:
        return (line(x - r, y - r, x + r, y + r, OUT, 2.5) +
                line(x - r, y + r, x + r, y - r, OUT, 2.5))
    return circle(x, y, r, fill=OUT) + circle(x + r * 0.35, y - r * 0.35, r * 0.35, fill="#ffffff")


# Walk: four phases of a leg swing. Falls: hit, buckle, drop, lying.
WALK = [0, 90, 180, 270]


def swing(phase, amp=24):
    s = math.sin(math.radians(phase))
    c = math.cos(math.radians(phase))
    thigh = amp * s
    shin = thigh - 10 - 22 * max(0.0, c)  # the knee bends as the leg swings forward
    return thigh, shin


class Quad:
    """A four-legged animal in side view, facing right."""

    def __init__(self, **kw):
        self.__dict__.update(kw)

    def legs_walk(self, phase):
        fr = [swing(phase + o, self.amp) for o in (0, 180)]
        rr = [swing(phase + o + 90, self.amp) for o in (0, 180)]
        return fr, rr

    def draw(self, i, die=False):
        out = []
        if die:
            # hit (reared), buckling, dropping, lying on its side
            pose = [dict(drop=0, tilt=-8, legs=((-10, -4), (18, 12), (-18, -10), (6, 2)), head=-12),
                    dict(drop=self.leglen * 0.25, tilt=8, legs=((40, -60), (30, -70), (-30, 40), (-20, 60)), head=15),
                    dict(drop=self.leglen * 0.6, tilt=4, legs=((70, -100), (60, -110), (-60, 90), (-70, 100)), head=25),
                    dict(drop=self.leglen * 0.82, tilt=0, legs=((80, 100), (70, 95), (60, 95), (50, 90)), head=30)][i]
            drop, tilt, head = pose["drop"], pose["tilt"], pose["head"]
            (ff, fn, rf, rn) = pose["legs"]
            bob = 0
        else:
            phase = WALK[i]
            (fn, ff), (rn, rf) = self.legs_walk(phase)
            drop, tilt, head = 0, 0, 0
            bob = -self.bob * abs(math.sin(math.radians(phase)))
        cx, cy = self.body[0] + (self.die_dx * min(i, 2) / 2 if die else 0), self.body[1] + drop + bob
        body = []
        hx_f, hx_r = cx + self.hips[0], cx + self.hips[1]
        hy = cy + self.hips[2]
        l1, l2 = self.leglen * 0.5, self.leglen * 0.52
        # far legs behind the body, a shade darker
        body.append(leg(hx_f - 4, hy, ff[0], ff[1], l1, l2, self.legw, self.dark))
        body.append(leg(hx_r - 4, hy, rf[0], rf[1], l1, l2, self.legw * 1.15, self.dark))
        if self.tail:
            body.append(self.tail(cx, cy, i, die))
        body.append(self.torso(cx, cy))
        body.append(leg(hx_f + 2, hy, fn[0], fn[1], l1, l2, self.legw, self.colour))
        body.append(leg(hx_r + 2, hy, rn[0], rn[1], l1, l2, self.legw * 1.15, self.colour))
        nx, ny = cx + self.neck[0], cy + self.neck[1]
        body.append(g(self.head(nx, ny, die and i >= 2), rot(head, nx, ny)))
        out.append(g(body, rot(tilt, cx, cy + self.hips[2]) if tilt else None))
        return "".join(out)


def shadow(cx, y, rx):
    return ellipse(cx, y, rx, rx * 0.12, fill="#000000", op=0.18)


# ---- deer (kind 1): 200 x 170, feet on y = 165
def deer_torso(cx, cy):
    return (path(smooth([(cx - 58, cy - 6), (cx - 40, cy - 24), (cx, cy - 26), (cx + 40, cy - 24),
                         (cx + 56, cy - 8), (cx + 46, cy + 18), (cx, cy + 22), (cx - 46, cy + 18)]),
                 fill="#b5713a", stroke=OUT, sw=3) +
            path(smooth([(cx - 40, cy + 12), (cx, cy + 4), (cx + 38, cy + 10), (cx, cy + 20)]), fill="#e8c9a0") +
            circle(cx - 20, cy - 10, 3, fill="#f3e2c4") + circle(cx + 5, cy - 14, 3, fill="#f3e2c4") +
            circle(cx + 24, cy - 8, 2.5, fill="#f3e2c4"))


def deer_head(nx, ny, dead):
    s = [poly([(nx - 14, ny + 4), (nx + 10, ny - 28), (nx + 28, ny - 22), (nx + 12, ny + 12)],
              fill="#b5713a", stroke=OUT, sw=3)]
    hx, hy = nx + 26, ny - 32
    s.append(stroke_line([(hx - 4, hy - 8), (hx - 10, hy - 24), (hx - 22, hy - 32)], "#e9dcc0", 4, ow=1.8))
    s.append(stroke_line([(hx - 10, hy - 24), (hx - 4, hy - 36)], "#e9dcc0", 4, ow=1.8))
    s.append(stroke_line([(hx - 7, hy - 16), (hx - 19, hy - 18)], "#e9dcc0", 4, ow=1.8))
    s.append(ellipse(hx - 12, hy - 4, 12, 6, fill="#a3642f", stroke=OUT, sw=2.5, rot=-35))
    s.append(path(smooth([(hx - 14, hy - 6), (hx + 4, hy - 14), (hx + 26, hy - 4), (hx + 30, hy + 6),
                          (hx + 14, hy + 12), (hx - 8, hy + 10)]), fill="#b5713a", stroke=OUT, sw=3))
    s.append(circle(hx + 28, hy + 4, 4, fill=OUT))
    s.append(eye(hx + 4, hy - 2, 3.2, dead))
    return "".join(s)


def deer_tail(cx, cy, i, die):
    return ellipse(cx - 58, cy - 14, 9, 6, fill="#f7f0e2", stroke=OUT, sw=2.5, rot=-30)


DEER = Quad(die_dx=-16, body=(96, 92), hips=(38, -36, 8), leglen=62, legw=6, amp=26, bob=3,
            colour="#b5713a", dark="#8a5129", neck=(40, -14),
            torso=deer_torso, head=deer_head, tail=deer_tail)


# ---- boar (kind 3): 180 x 130, feet on y = 125
def boar_torso(cx, cy):
    bristles = [(cx - 50 + k * 10, cy - 30 - (6 if k % 2 else 0) - 6 * math.sin(k / 9 * math.pi)) for k in range(10)]
    back = poly([(cx - 52, cy - 16)] + bristles + [(cx + 44, cy - 18)], fill="#3a2c24", stroke=OUT, sw=2.5)
    return (back + path(smooth([(cx - 58, cy), (cx - 44, cy - 24), (cx, cy - 30), (cx + 44, cy - 22),
                                (cx + 56, cy), (cx + 40, cy + 22), (cx, cy + 26), (cx - 44, cy + 20)]),
                        fill="#6a4e3e", stroke=OUT, sw=3) +
            path(smooth([(cx - 34, cy + 14), (cx, cy + 10), (cx + 34, cy + 14), (cx, cy + 23)]), fill="#82654f"))


def boar_head(nx, ny, dead):
    s = [path(smooth([(nx - 14, ny - 22), (nx + 12, ny - 22), (nx + 34, ny - 6), (nx + 46, ny + 4),
                      (nx + 44, ny + 16), (nx + 20, ny + 22), (nx - 6, ny + 18), (nx - 16, ny)]),
              fill="#6a4e3e", stroke=OUT, sw=3),
         poly([(nx - 2, ny - 18), (nx + 4, ny - 34), (nx + 14, ny - 18)], fill="#4c372b", stroke=OUT, sw=2.5),
         ellipse(nx + 46, ny + 9, 6, 8, fill="#c98f7a", stroke=OUT, sw=2.5),
         circle(nx + 45, ny + 7, 1.6, fill=OUT), circle(nx + 47, ny + 11, 1.6, fill=OUT),
         path(f"M{nx + 30},{ny + 16} Q{nx + 40},{ny + 8} {nx + 34},{ny - 4}", stroke=OUT, sw=6),
         path(f"M{nx + 30},{ny + 16} Q{nx + 40},{ny + 8} {nx + 34},{ny - 4}", stroke="#f4ecd8", sw=3.5),
         eye(nx + 20, ny - 6, 3, dead)]
    return "".join(s)


def boar_tail(cx, cy, i, die):
    return path(f"M{cx - 56},{cy - 8} q-10,-4 -8,-14 q4,6 -6,2", stroke=OUT, sw=3)


BOAR = Quad(die_dx=-18, body=(84, 70), hips=(36, -38, 12), leglen=40, legw=8, amp=30, bob=4,
            colour="#5a4234", dark="#3e2d23", neck=(48, 0),
            torso=boar_torso, head=boar_head, tail=boar_tail)


# ---- fox (kind 4): 150 x 110, feet on y = 105
def fox_torso(cx, cy):
    return (path(smooth([(cx - 40, cy - 4), (cx - 28, cy - 18), (cx + 6, cy - 20), (cx + 34, cy - 16),
                         (cx + 42, cy), (cx + 30, cy + 14), (cx, cy + 16), (cx - 32, cy + 12)]),
                 fill="#e0762a", stroke=OUT, sw=3) +
            path(smooth([(cx + 18, cy + 2), (cx + 38, cy - 6), (cx + 40, cy + 6), (cx + 26, cy + 14)]), fill="#fbeedd"))


def fox_head(nx, ny, dead):
    s = [poly([(nx - 8, ny - 18), (nx - 2, ny - 38), (nx + 8, ny - 20)], fill="#e0762a", stroke=OUT, sw=2.5),
         poly([(nx + 6, ny - 20), (nx + 16, ny - 38), (nx + 20, ny - 16)], fill="#c9611f", stroke=OUT, sw=2.5),
         path(smooth([(nx - 12, ny - 12), (nx + 8, ny - 22), (nx + 22, ny - 14), (nx + 42, ny - 2),
                      (nx + 28, ny + 6), (nx + 4, ny + 8), (nx - 12, ny + 2)]), fill="#e0762a", stroke=OUT, sw=3),
         path(f"M{nx + 6},{ny + 6} Q{nx + 24},{ny + 2} {nx + 40},{ny - 2} L{nx + 28},{ny + 7} Z", fill="#fbeedd"),
         circle(nx + 41, ny - 2, 3, fill=OUT),
         eye(nx + 14, ny - 8, 2.6, dead)]
    return "".join(s)


def fox_tail(cx, cy, i, die):
    wave = [0, 4, 0, -4][i] if not die else 8
    tip = (cx - 78, cy - 22 + wave)
    d = smooth([(cx - 36, cy - 8), (cx - 56, cy - 18 + wave / 2), tip, (cx - 70, cy - 4 + wave),
                (cx - 50, cy + 4), (cx - 36, cy + 2)])
    return (path(d, fill="#e0762a", stroke=OUT, sw=3) +
            ellipse(tip[0] + 6, tip[1] + 6, 8, 6, fill="#fbeedd", rot=-30))


FOX = Quad(die_dx=-6, body=(80, 62), hips=(28, -26, 6), leglen=38, legw=5, amp=34, bob=5,
           colour="#2e2622", dark="#1e1815", neck=(34, -10),
           torso=fox_torso, head=fox_head, tail=fox_tail)


# ---- bear (boss): 320 x 260, feet on y = 255
def bear_torso(cx, cy):
    return (path(smooth([(cx - 100, cy + 10), (cx - 92, cy - 36), (cx - 40, cy - 62), (cx + 40, cy - 74),
                         (cx + 84, cy - 52), (cx + 100, cy - 10), (cx + 84, cy + 36), (cx, cy + 46),
                         (cx - 80, cy + 40)]), fill="#6b4426", stroke=OUT, sw=4) +
            path(smooth([(cx - 60, cy - 40), (cx + 20, cy - 60), (cx + 60, cy - 50), (cx, cy - 40)]),
                 fill="#875a34"))


def bear_head(nx, ny, dead):
    s = [circle(nx + 2, ny - 40, 14, fill="#6b4426", stroke=OUT, sw=3.5),
         circle(nx + 2, ny - 40, 6, fill="#3d2616"),
         path(smooth([(nx - 24, ny - 24), (nx + 10, ny - 46), (nx + 44, ny - 34), (nx + 72, ny - 12),
                      (nx + 76, ny + 10), (nx + 44, ny + 26), (nx + 4, ny + 26), (nx - 24, ny + 6)]),
              fill="#6b4426", stroke=OUT, sw=4),
         path(smooth([(nx + 36, ny - 8), (nx + 72, ny - 8), (nx + 76, ny + 10), (nx + 50, ny + 20), (nx + 32, ny + 10)]),
              fill="#c29a6b", stroke=OUT, sw=3),
         ellipse(nx + 72, ny - 6, 8, 6, fill=OUT),
         path(f"M{nx + 50},{ny + 14} q10,4 20,-2", stroke=OUT, sw=3),
         eye(nx + 30, ny - 16, 4.5, dead)]
    return "".join(s)


def bear_tail(cx, cy, i, die):
    return circle(cx - 100, cy - 24, 10, fill="#5a381f", stroke=OUT, sw=3)


BEAR = Quad(die_dx=-24, body=(150, 134), hips=(64, -64, 20), leglen=88, legw=22, amp=18, bob=4,
            colour="#6b4426", dark="#4a2e19", neck=(86, -20),
            torso=bear_torso, head=bear_head, tail=bear_tail)


def fit(k, w, ground):
    """Scale a drawing about the middle of its foot line."""
    return None if k == 1 else f"translate({w / 2},{ground}) scale({k}) translate({-w / 2},{-ground})"


def quad_sprite(name, w, h, ground, animal, k=1.0):
    def walk(defs, i):
        return g(shadow(w / 2, ground, w * 0.36) + animal.draw(i), fit(k, w, ground))

    def fall(defs, i):
        return g(shadow(w / 2, ground, w * 0.38) + animal.draw(i, die=True), fit(k, w, ground))

    save(f"spr_{name}_r", w, h, 4, walk)
    save(f"spr_{name}_l", w, h, 4, walk, mirror=True)
    save(f"spr_{name}_die", w, h, 4, fall)


# ---- chicken (kind 2): 160 x 140, feet on y = 135; it hops
def hen(i, die=False):
    if die:
        # tipping over onto its side around the middle of the body
        drop, tilt, legs_up = 0, [-10, 30, 70, 90][i], False
        lift = 0
    else:
        drop, tilt, legs_up = 0, [0, -6, -10, -4][i], False
        lift = [0, 10, 18, 8][i]
    cx, cy = 76, 78 - lift + drop
    s = []
    # legs
    tuck = lift > 12
    for k, dx in enumerate((-6, 8)):
        col = "#e3a21a" if k else "#c68612"
        hx, hy = cx + dx, cy + 30
        if die and legs_up:
            pts = [(hx, hy - 6), (hx + 10, hy - 20), (hx + 20, hy - 30)]
        elif tuck:
            pts = [(hx, hy), (hx - 6, hy + 12), (hx + 4, hy + 18)]
        else:
            swingx = [6, -4, 0, 4][i] * (1 if k else -1) if not die else 0
            pts = [(hx, hy), (hx + swingx, hy + 16), (hx + swingx * 1.3, hy + 27 + lift * 0)]
        s.append(stroke_line(pts, col, 4, ow=2))
        fx, fy = pts[-1]
        s.append(stroke_line([(fx - 8, fy), (fx + 8, fy)], col, 3, ow=1.5))
    # tail feathers
    s.append(path(smooth([(cx - 30, cy - 6), (cx - 56, cy - 40), (cx - 44, cy - 44), (cx - 36, cy - 30),
                          (cx - 28, cy - 46), (cx - 16, cy - 26)]), fill="#3c2b22", stroke=OUT, sw=3))
    # body
    s.append(path(smooth([(cx - 42, cy - 6), (cx - 26, cy - 26), (cx + 10, cy - 24), (cx + 34, cy - 8),
                          (cx + 34, cy + 16), (cx + 8, cy + 32), (cx - 24, cy + 28)]),
                  fill="#c8682c", stroke=OUT, sw=3))
    # wing
    flap = [0, -8, -14, -6][i] if not die else [0, -20, -10, 0][i]
    s.append(g(path(smooth([(cx - 22, cy - 4), (cx + 6, cy - 8), (cx + 12, cy + 6), (cx - 4, cy + 18), (cx - 24, cy + 12)]),
                    fill="#a44f1f", stroke=OUT, sw=2.5), rot(flap, cx + 4, cy - 4)))
    # neck and head
    hx, hy = cx + 30, cy - 30
    s.append(path(smooth([(cx + 14, cy - 14), (hx - 10, hy - 4), (hx + 6, hy - 14), (hx + 16, hy - 4),
                          (hx + 12, hy + 12), (cx + 36, cy + 4)]), fill="#c8682c", stroke=OUT, sw=3))
    s.append(path(smooth([(hx - 4, hy - 12), (hx - 2, hy - 24), (hx + 4, hy - 18), (hx + 8, hy - 26),
                          (hx + 12, hy - 16), (hx + 18, hy - 20), (hx + 16, hy - 8)]), fill="#e0262a", stroke=OUT, sw=2.5))
    s.append(poly([(hx + 14, hy - 6), (hx + 28, hy - 1), (hx + 14, hy + 3)], fill="#f0b323", stroke=OUT, sw=2.5))
    s.append(ellipse(hx + 12, hy + 8, 4, 6, fill="#e0262a", stroke=OUT, sw=2))
    s.append(eye(hx + 6, hy - 5, 2.6, die and i >= 2))
    body = g(s, rot(tilt, cx, cy) if tilt else None)
    return shadow(80, 135, 44 - lift) + body


def angel(defs, i):
    """A bat seen from the front, beating its wings (4 frames)."""
    cx, cy = 90, 80
    up = [-34, -8, 22, -8][i]  # wing tip height relative to the body
    s = []
    for side in (-1, 1):
        tip = (cx + side * 86, cy + up)
        p = [(cx + side * 10, cy - 14), (cx + side * 40, cy - 20 + up * 0.5), tip,
             (cx + side * 70, cy + 10 + up * 0.6), (cx + side * 58, cy + 6 + up * 0.4),
             (cx + side * 46, cy + 22 + up * 0.3), (cx + side * 32, cy + 14 + up * 0.2),
             (cx + side * 22, cy + 28), (cx + side * 8, cy + 16)]
        s.append(poly(p, fill="#4a3657", stroke=OUT, sw=3))
        s.append(path(f"M{cx + side * 12},{cy - 10} L{tip[0]},{tip[1]} M{cx + side * 40},{cy - 20 + up * 0.5} "
                      f"L{cx + side * 46},{cy + 22 + up * 0.3}", stroke="#6d5580", sw=2))
    s.append(ellipse(cx, cy + 4, 16, 24, fill="#5c4470", stroke=OUT, sw=3))
    s.append(poly([(cx - 12, cy - 16), (cx - 16, cy - 36), (cx - 4, cy - 22)], fill="#5c4470", stroke=OUT, sw=2.5))
    s.append(poly([(cx + 12, cy - 16), (cx + 16, cy - 36), (cx + 4, cy - 22)], fill="#5c4470", stroke=OUT, sw=2.5))
    s.append(circle(cx, cy - 12, 13, fill="#5c4470", stroke=OUT, sw=3))
    s.append(circle(cx - 5, cy - 14, 3.2, fill="#ffd23c") + circle(cx + 5, cy - 14, 3.2, fill="#ffd23c"))
    s.append(poly([(cx - 4, cy - 4), (cx - 2, cy + 1), (cx, cy - 4), (cx + 2, cy + 1), (cx + 4, cy - 4)],
                  fill="#ffffff", stroke=OUT, sw=1))
    return "".join(s)


def heart(defs, i):
    """A red heart balloon on a string, swaying (4 frames)."""
    cx, cy = 70, 52
    sway = [-6, 0, 6, 0][i]
    bob = [0, -3, 0, 3][i]
    fill = defs.rad([(0, "#ff8a94"), (0.55, "#e8293d"), (1, "#a5142a")], cx=0.35, cy=0.3, r=0.75)
    d = (f"M{cx},{cy + 42} C{cx - 20},{cy + 24} {cx - 52},{cy + 6} {cx - 52},{cy - 18} "
         f"C{cx - 52},{cy - 40} {cx - 28},{cy - 48} {cx - 14},{cy - 40} C{cx - 6},{cy - 36} {cx},{cy - 28} {cx},{cy - 24} "
         f"C{cx},{cy - 28} {cx + 6},{cy - 36} {cx + 14},{cy - 40} C{cx + 28},{cy - 48} {cx + 52},{cy - 40} {cx + 52},{cy - 18} "
         f"C{cx + 52},{cy + 6} {cx + 20},{cy + 24} {cx},{cy + 42} Z")
    s = [path(f"M{cx},{cy + 46} q{-8 - sway},14 {sway},26 t{-sway},30", stroke="#ffffff", sw=4.5),
         path(f"M{cx},{cy + 46} q{-8 - sway},14 {sway},26 t{-sway},30", stroke="#8a7f78", sw=2),
         poly([(cx - 5, cy + 48), (cx + 5, cy + 48), (cx, cy + 40)], fill="#a5142a", stroke=OUT, sw=2),
         path(d, fill=fill, stroke=OUT, sw=3.5),
         ellipse(cx - 28, cy - 22, 9, 5, fill="#ffffff", op=0.6, rot=-35)]
    return g(s, f"translate(0,{bob}) " + rot(sway, cx, cy + 60))


def main():
    quad_sprite("enemy1", 200, 170, 165, DEER)
    quad_sprite("enemy3", 180, 130, 125, BOAR, 0.9)
    quad_sprite("enemy4", 150, 110, 105, FOX, 0.82)
    quad_sprite("boss", 320, 260, 255, BEAR)
    save("spr_enemy2_r", 160, 140, 4, lambda d, i: g(hen(i), fit(0.6, 160, 135)))
    save("spr_enemy2_l", 160, 140, 4, lambda d, i: g(hen(i), fit(0.6, 160, 135)), mirror=True)
    save("spr_enemy2_die", 160, 140, 4, lambda d, i: g(hen(i, die=True), fit(0.6, 160, 135)))
    save("spr_angel", 180, 160, 4, angel)
    save("spr_heart", 140, 130, 4, heart)
