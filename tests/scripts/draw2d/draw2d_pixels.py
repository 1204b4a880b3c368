# Sprites, polygons, meshes and framed windows as the window shows them: a screenshot of
# one frame, checked pixel by pixel against what the drawing methods are meant to produce.
from __future__ import print_function
import os, sys
sys.path.insert(0, os.getcwd())
import plexo
from plexo_testlib import *

W, H = 160, 120
TITLE = "draw2d pixels"
KEY = 0x00FF00FF


def tex(u, v):
    if u == v and u % 5 == 0:
        return KEY
    return (u * 2) << 16 | (v * 2) << 8 | (0x40 + ((u ^ v) & 0x3F))


def skin(x, y):
    """window.bmp: skins 0 and 1 white, skin 2 a pattern with one keyed centre texel."""
    if x < 48:
        return 0x00FFFFFF
    if (x, y) == (48 + 9, 8 + 1):
        return KEY
    return ((x * 3) & 0xFF) << 16 | (y * 9) << 8 | 0x55


write("tex.png", png(128, 128, tex))
write("window.bmp", bmp(72, 24, skin))
plexo.init_plexo(1, W, H, [], TITLE)
sh2d = plexo.getshader("shader2d")
plexo.tx_load(3, "tex.png", 0)
plexo.scn_clear(0)
regions = []  # (x0, y0, x1, y1) drawn on purpose; everything else must stay black

# A sprite whose texture range equals its size: one texel per pixel, key texels left out.
assert plexo.draw_sprite(3, 4, 4, 36, 36, 8, 16, 40, 48, sh2d) == 1
regions.append((4, 4, 36, 36))

# Positions round to nearest, ties to even: y + 0.5/16 keeps the row's top (15/16 prestep),
# y + 1.5/16 moves it down by 2/16 (13/16 prestep). v runs 16 texels per row.
for left, frac, first_v in ((40, 0.03125, 15), (52, 0.09375, 13)):
    t = 4 + frac
    assert plexo.draw_poly(3, [left, t, 0, 0, left + 8, t, 8, 0,
                               left + 8, t + 8, 8, 128, left, t + 8, 0, 128], sh2d) == 1
    regions.append((left, 4, left + 8, 12))

# Three numbers make no vertex; ten make two (a line, no pixel); both return 1.
assert plexo.draw_poly(3, [40, 40, 0], sh2d) == 1
assert plexo.draw_poly(3, [40, 40, 0, 0, 60, 60, 9, 9, 1, 1], sh2d) == 1

# A mesh of a triangle and a quadrilateral at (64, 4), and the same faces drawn one by one
# with draw_poly at (64, 60).
pts = [(0, 0), (36, 0), (36, 26), (16, 40), (0, 26)]
uvs = [(0, 0), (90, 3), (100, 70), (50, 110), (2, 75)]
vtx = []
uv = []
for (x, y), (u, v) in zip(pts, uvs):
    vtx += [64 + x, 4 + y]
    uv += [u, v]
assert plexo.draw_mesh(3, vtx, uv, [0, 1, 2, -1, 0, 2, 3, 4], sh2d) == 1
for face in ((0, 1, 2), (0, 2, 3, 4)):
    poly = []
    for i in face:
        poly += [64 + pts[i][0], 60 + pts[i][1], uvs[i][0], uvs[i][1]]
    plexo.draw_poly(3, poly, sh2d)
regions += [(64, 4, 101, 45), (64, 60, 101, 101)]

# Framed windows from skin 2 over black: the blur leaves black, each cell is half its texel.
windows = [(104, 60, 3, 2), (120, 4, 1, 1)]
for x, y, w, h in windows:
    assert plexo.draw_window(2, x, y, w, h) == 1
    regions.append((x, y, x + 8 * w + 8, y + 8 * h + 8))

shot = screenshot(TITLE)
assert len(shot) == H and len(shot[0]) == W, "window is %dx%d" % (len(shot[0]), len(shot))


def check(x, y, want, what):
    got = shot[y][x]
    assert got == want, "%s: pixel (%d, %d) is %06x, expected %06x" % (what, x, y, got, want)


for y in range(4, 36):
    for x in range(4, 36):
        c = tex(8 + x - 4, 16 + y - 4)
        check(x, y, 0 if c == KEY else c, "sprite")
for left, frac, first_v in ((40, 0.03125, 15), (52, 0.09375, 13)):
    for r in range(8):
        for k in range(8):
            check(left + k, 4 + r, tex(k, first_v + 16 * r), "rounding at %g" % frac)
mesh_pixels = 0
for y in range(0, 41):
    for x in range(64, 101):
        check(x, 4 + y, shot[60 + y][x], "mesh against polygons")
        mesh_pixels += shot[4 + y][x] != 0
assert mesh_pixels > 800, "the mesh drew only %d pixels" % mesh_pixels
for x0, y0, w, h in windows:
    for py in range(8 * h + 8):
        for px in range(8 * w + 8):
            cx, cy = px // 8, py // 8
            du = 0 if cx == 0 else 16 if cx == w else 8
            dv = 0 if cy == 0 else 16 if cy == h else 8
            c = skin(48 + du + px % 8, dv + py % 8)
            check(x0 + px, y0 + py, 0 if c == KEY else half(c), "window %dx%d" % (w, h))
for y in range(H):
    for x in range(W):
        if not [r for r in regions if r[0] <= x < r[2] and r[1] <= y < r[3]]:
            check(x, y, 0, "outside every drawing")
print("ok")
