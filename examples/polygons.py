# Polygons and meshes: a textured hexagon turned with draw_poly, and a waving grid of
# quads drawn with draw_mesh.
#
# draw_poly takes a flat list of x, y, u, v per vertex (pixels may be fractions, texels are
# whole numbers), at most 21 vertices, convex. draw_mesh takes points (x, y), texture
# positions (u, v) and faces of four point indices (-1 as the fourth makes a triangle).
#
# Run it from build/examples/run, under Python 2 or Python 3 (names resolve against the
# folder above), or from build/examples with the Python 3 module (names resolve there):
#   ../../plexo polygons.py      ../../plexo3 polygons.py      PYTHONPATH=../python python3 polygons.py
# --frames N ends it after N frames; Esc ends it any time.
import math
import sys

import plexo

WM_KEYDOWN, VK_ESCAPE = 0x100, 0x1B
limit = int(sys.argv[sys.argv.index("--frames") + 1]) if "--frames" in sys.argv else 0

plexo.init_plexo(1, 320, 240, [], "Plexo polygons")
plexo.tx_load(3, "tiles.bmp", 0)      # a BMP gets a JPEG copy in cache/
plexo.tx_load(5, "banner.jpg", 0)
sh2d = plexo.getshader("shader2d")
shmul = plexo.getshader("shader2dmul")  # texel times destination

# A 4 x 2 grid of quads over the banner texture (256 x 128 texels).
COLS, ROWS = 4, 2
uv, faces = [], []
for j in range(ROWS + 1):
    for i in range(COLS + 1):
        uv += [256 * i // COLS, 128 * j // ROWS]
for j in range(ROWS):
    for i in range(COLS):
        p = j * (COLS + 1) + i
        faces += [p, p + 1, p + COLS + 2, p + COLS + 1]

frame = 0
running = True
while running:
    for message, wparam, lparam in plexo.getevents():
        if message == WM_KEYDOWN and wparam == VK_ESCAPE:
            running = False
    plexo.scn_clear(0x808080)
    a = frame * 0.15
    vtx = []
    for k in range(6):
        t = 2 * math.pi * k / 6
        vtx += [80 + 60 * math.cos(t + a), 120 + 60 * math.sin(t + a),
                int(64 + 60 * math.cos(t)), int(64 + 60 * math.sin(t))]
    plexo.draw_poly(3, vtx, sh2d)
    plexo.draw_poly(3, [150, 190, 0, 0, 310, 190, 127, 0, 310, 230, 127, 31, 150, 230, 0, 31], shmul)
    pts = []
    for j in range(ROWS + 1):
        for i in range(COLS + 1):
            pts += [170 + 32 * i, 40 + 40 * j + 6 * math.sin(frame * 0.3 - i)]
    plexo.draw_mesh(5, pts, uv, faces, sh2d)
    plexo.flipbuffer(0)
    frame += 1
    if limit and frame >= limit:
        break
print("polygons: %d frames" % frame)
