# What scripts see when 2D drawing fails: clear errors naming the method and the argument,
# nothing drawn for a refused call, the faces before a failing one kept, and "shader2d" in
# place of a library routine that is missing (the argument after the script is a library without routines).
from __future__ import print_function
import os, shutil, sys
sys.path.insert(0, os.getcwd())
import plexo
from plexo_testlib import *

W, H = 160, 120
TITLE = "draw2d errors"
inf = float("inf")
nan = float("nan")

shutil.copy(sys.argv[-1], "shader.dll")  # the library: the last argument
write("tex.png", png(64, 64, lambda u, v: (u * 4) << 16 | (v * 4) << 8 | 0x80))
plexo.init_plexo(1, W, H, ["NoSuchRoutine"], TITLE)
sh2d = plexo.getshader("shader2d")
missing = plexo.getshader("NOSUCHROUTINE")
assert missing == 14, missing
plexo.tx_load(3, "tex.png", 0)
plexo.scn_clear(0x00102030)

quad = [10, 10, 0, 0, 40, 10, 30, 0, 40, 40, 30, 30, 10, 40, 0, 30]
tri_vtx, tri_uv = [0, 0, 30, 0, 30, 30, 0, 30], [0, 0, 30, 0, 30, 30, 0, 30]
before = screenshot(TITLE)
refused = [
    (ValueError, "draw_sprite: tx must be in 0..31, got 32", plexo.draw_sprite, (32, 0, 0, 9, 9, 0, 0, 9, 9, sh2d)),
    (ValueError, "draw_sprite: x1 must be in -32768..32767, got 40000", plexo.draw_sprite,
     (3, 40000, 0, 9, 9, 0, 0, 9, 9, sh2d)),
    (ValueError, "draw_sprite: sh must be in 0..14, got 15", plexo.draw_sprite, (3, 0, 0, 9, 9, 0, 0, 9, 9, 15)),
    (ValueError, 'draw_poly: sh 14 ("nosuchroutine") has no routine', plexo.draw_poly, (3, quad, missing)),
    (ValueError, 'draw_mesh: sh 14 ("nosuchroutine") has no routine', plexo.draw_mesh,
     (3, tri_vtx, tri_uv, [0, 1, 2, -1], missing)),
    (ValueError, "draw_poly: vertex count must be in 0..21, got 22", plexo.draw_poly, (3, quad * 5 + quad[:8], sh2d)),
    (ValueError, "draw_poly: vtx[1] must be a number", plexo.draw_poly, (3, [0, nan, 0, 0] * 3, sh2d)),
    (ValueError, "got inf", plexo.draw_poly, (3, quad[:12] + [inf, 0, 0, 0], sh2d)),
    (ValueError, "draw_poly: vtx[12] must be a number in [-32768, 32768), got 40000", plexo.draw_poly,
     (3, quad[:12] + [40000, 0, 0, 0], sh2d)),
    (ValueError, "draw_poly: vtx[14] must be in -2147483648..2147483647", plexo.draw_poly,
     (3, quad[:12] + [0, 0, 2 ** 40, 0], sh2d)),
    (TypeError, "", plexo.draw_poly, (3, quad[:15] + ["a"], sh2d)),
    (IndexError, "", plexo.draw_mesh, (3, tri_vtx, tri_uv, [0, 1, 5, -1], sh2d)),
    (ValueError, "draw_mesh: vtx[2] must be a number", plexo.draw_mesh, (3, [0, 0, 1e9, 0, 9, 9], tri_uv, [0, 1, 2, -1], sh2d)),
    (ValueError, "draw_mesh: uv[3] must be in", plexo.draw_mesh, (3, tri_vtx, [0, 0, 0, 2 ** 40, 0, 0], [0, 1, 2, -1], sh2d)),
    # Numbers inside the lists that the interpreter cannot convert get the same ValueError
    # as out-of-range ones, never the interpreter's OverflowError or conversion messages.
    (ValueError, "draw_poly: vtx[12] must be a number in [-32768, 32768), got " + str(10 ** 400)[:32] +
     "... (401 characters)", plexo.draw_poly, (3, quad[:12] + [10 ** 400, 0, 0, 0], sh2d)),
    (ValueError, "draw_poly: vtx[13] must be a number in [-134217728, 134217728), got -1000", plexo.draw_poly,
     (3, quad[:12] + [0, -10 ** 400, 0, 0], sh2d)),
    (ValueError, "draw_poly: vtx[14] must be in -2147483648..2147483647, got nan", plexo.draw_poly,
     (3, quad[:12] + [0, 0, nan, 0], sh2d)),
    (ValueError, "draw_poly: vtx[15] must be in -2147483648..2147483647, got inf", plexo.draw_poly,
     (3, quad[:12] + [0, 0, 0, inf], sh2d)),
    (ValueError, "draw_poly: vtx[2] must be in -2147483648..2147483647, got 9223372036854775808", plexo.draw_poly,
     (3, [0, 0, 2 ** 63, 0] + quad[4:], sh2d)),
    (ValueError, "draw_mesh: uv[1] must be in -2147483648..2147483647, got -inf", plexo.draw_mesh,
     (3, tri_vtx, [0, -inf, 0, 0, 0, 0], [0, 1, 2, -1], sh2d)),
    (ValueError, "draw_mesh: uv[4] must be in -2147483648..2147483647, got 1e+300", plexo.draw_mesh,
     (3, tri_vtx, [0, 0, 0, 0, 1e300, 0], [0, 1, 2, -1], sh2d)),
    (ValueError, "draw_mesh: vtx[0] must be a number in [-32768, 32768), got 1000", plexo.draw_mesh,
     (3, [10 ** 400, 0, 9, 0, 9, 9], tri_uv, [0, 1, 2, -1], sh2d)),
] + [
    (ValueError, "draw_mesh: faces[%d] must be in -9223372036854775808..9223372036854775807, got %s" % (k, text),
     plexo.draw_mesh, (3, tri_vtx, tri_uv, [0, 1, 2, -1][:k] + [bad] + [0, 1, 2, -1][k + 1:], sh2d))
    for k, bad, text in [(0, nan, "nan"), (1, inf, "inf"), (2, 2 ** 63, "9223372036854775808"),
                         (3, -2 ** 64, "-18446744073709551616"), (0, 10 ** 400, "1000")]
] + [
    (ValueError, "draw_window: x must be in -32768..32759, got 32760", plexo.draw_window, (0, 32760, 0, 1, 1)),
    (ValueError, "draw_window: w must be in -4096..4094, got 5000", plexo.draw_window, (0, 0, 0, 5000, 1)),
]
for exc, text, fn, args in refused:
    expect(exc, text, fn, *args)
assert screenshot(TITLE) == before, "a refused call drew"

# An entry without a routine: draw_sprite falls back to "shader2d".
plexo.draw_sprite(3, 10, 10, 40, 40, 0, 0, 30, 30, sh2d)
plexo.draw_sprite(3, 90, 10, 120, 40, 0, 0, 30, 30, missing)

# A mesh whose second face cannot be read keeps its first face. On the left the triangle alone.
plexo.draw_mesh(3, [10, 60, 40, 60, 40, 90, 10, 90], tri_uv, [0, 1, 2, -1], sh2d)
expect(IndexError, "", plexo.draw_mesh, 3, [90, 60, 120, 60, 120, 90, 90, 90], tri_uv,
       [0, 1, 2, -1, 0, 2, 3, 7], sh2d)

# The right half of the frame must now equal the left half.
shot = screenshot(TITLE)
for y in range(H):
    assert shot[y][:80] == shot[y][80:], "row %d: the right half differs from the left" % y
back = 0x102030
assert shot[20][20] != back and shot[65][35] != back, "nothing drawn"
assert shot[85][15] == back, "more than the triangle was drawn"
print("ok")
