# Ids, slots and indices outside their ranges, lists that are not lists or are too short,
# and coordinates that are NaN, infinite or beyond the fixed-point range: each call raises a
# clear error naming the method and the argument, and draws or changes nothing.
from __future__ import print_function
import os, sys
sys.path.insert(0, os.getcwd())
import plexo
from plexo_testlib import *

W, H = 160, 120

inf = float("inf")
nan = float("nan")

# Before init_plexo every method that needs the scene says so, before any range check.
for fn, args in [(plexo.scn_clear, (0,)), (plexo.scn_reset, (1,)), (plexo.copy_buffer, (99,)),
                 (plexo.draw_sprite, (99, 0, 0, 1, 1, 0, 0, 1, 1, 999)),
                 (plexo.draw_poly, (0, [0, 0, 0, 0] * 3, 0)), (plexo.draw_window, (0, 0, 0, 1, 1)),
                 (plexo.fnt_textout, (42, 0, 0, 0, 0, "x")), (plexo.scn_setclip, (0, 0, 1, 1))]:
    expect(RuntimeError, "init_plexo", fn, *args)
# Measuring and loading work without a scene; their ranges still hold.
assert plexo.fnt_textsize(0, "ab") == [-4, 0]
expect(ValueError, "ifnt", plexo.fnt_textsize, 10, "ab")
expect(ValueError, "id_tx", plexo.tx_load, 32, "rgb.png", 0)

plexo.init_plexo(1, W, H)
sh2d = plexo.getshader("shader2d")
nsh = 14
plexo.tx_load(3, "rgba.png", 0)
plexo.fnt_init(0, "two.fnt")

def scene():
    plexo.scn_clear(0x00102030)
    plexo.draw_sprite(3, 10, 10, 90, 70, 0, 0, 9, 7, sh2d)
    plexo.fnt_textout(0, 5, 80, 0x00FFFFFF, 0, "ABAB")
scene()
before_pixels = screen()

sq = [10, 10, 0, 0, 60, 10, 8, 0, 60, 50, 8, 6, 10, 50, 0, 6]
cases = [
    (ValueError, "id_tx", plexo.tx_setsolid, (-1, 0)),
    (ValueError, "id_tx", plexo.tx_setsolid, (32, 0)),
    (ValueError, "id_tx", plexo.tx_load, (40, "rgb.png", 0)),
    (ValueError, "b", plexo.copy_buffer, (8,)),
    (ValueError, "b", plexo.copy_buffer, (-1,)),
    (ValueError, "ifnt", plexo.fnt_init, (10, "two.fnt")),
    (ValueError, "ifnt", plexo.fnt_textout, (-1, 0, 0, 0, 0, "AB")),
    (ValueError, "ifnt", plexo.fnt_textout3d, (10, 0, 0, 1.0, 0, 0, "AB")),
    (ValueError, "ifnt", plexo.fnt_parout, (11, 100, 0, 0, 0, 0, "AB")),
    (ValueError, "ifnt", plexo.fnt_parsize, (10, 100, "AB")),
    (ValueError, "s", plexo.setvary, (18, 0)),
    (ValueError, "s", plexo.setvary, (-1, 0)),
    (ValueError, "i", plexo.getprofile, (31,)),
    (ValueError, "tx", plexo.draw_sprite, (32, 0, 0, 10, 10, 0, 0, 10, 10, sh2d)),
    (ValueError, "sh", plexo.draw_sprite, (3, 0, 0, 10, 10, 0, 0, 10, 10, nsh)),
    (ValueError, "sh", plexo.draw_sprite, (3, 0, 0, 10, 10, 0, 0, 10, 10, -1)),
    (ValueError, "tx", plexo.draw_poly, (-1, sq, sh2d)),
    (ValueError, "sh", plexo.draw_poly, (3, sq, 1000)),
    (ValueError, "tx", plexo.draw_mesh, (99, [0, 0, 9, 0, 9, 9], [0, 0, 1, 0, 1, 1], [0, 1, 2, -1], sh2d)),
    (ValueError, "sh", plexo.draw_mesh, (3, [0, 0, 9, 0, 9, 9], [0, 0, 1, 0, 1, 1], [0, 1, 2, -1], 99)),
    # Not lists.
    (TypeError, "vtx", plexo.draw_poly, (3, 5, sh2d)),
    (TypeError, "vtx", plexo.draw_poly, (3, (1, 2, 3, 4), sh2d)),
    (TypeError, "uv", plexo.draw_mesh, (3, [0, 0, 9, 0, 9, 9], "uv", [0, 1, 2, -1], sh2d)),
    (TypeError, "faces", plexo.draw_mesh, (3, [0, 0, 9, 0, 9, 9], [0, 0, 1, 0, 1, 1], None, sh2d)),
    # Coordinates outside the fixed-point range or not finite.
    (ValueError, "draw_poly", plexo.draw_poly, (3, [nan] + sq[1:], sh2d)),
    (ValueError, "draw_poly", plexo.draw_poly, (3, sq[:5] + [inf] + sq[6:], sh2d)),
    (ValueError, "draw_poly", plexo.draw_poly, (3, sq[:8] + [40000.0] + sq[9:], sh2d)),
    (ValueError, "draw_poly", plexo.draw_poly, (3, sq[:9] + [-2e8] + sq[10:], sh2d)),
    (ValueError, "draw_mesh", plexo.draw_mesh, (3, [0, 0, 9, 0, -inf, 9], [0, 0, 1, 0, 1, 1], [0, 1, 2, -1], sh2d)),
    # More vertices than one polygon holds.
    (ValueError, "draw_poly", plexo.draw_poly, (3, [1, 1, 0, 0] * 22, sh2d)),
]
for exc, text, fn, args in cases:
    msg = expect(exc, text, fn, *args)
    assert fn.__name__ in msg or exc is TypeError, "%r does not name its method" % msg

# Nothing above drew anything.
assert screen() == before_pixels, "a refused call changed what the frame shows"

# A face index outside the lists is the interpreter's own IndexError; the faces drawn
# before the failing one stay.
expect(IndexError, "", plexo.draw_mesh, 3, [100, 20, 150, 20, 150, 60], [0, 0, 8, 0, 8, 6],
       [0, 1, 2, -1, 0, 1, 7, -1], sh2d)
assert screen() != before_pixels, "the face before the failing one was not drawn"
print("ok")
