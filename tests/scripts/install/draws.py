# Draws with an installed font and ends by itself: run by the installed plexo (and plexo3)
# with the font's path as its argument. Python 2 and 3 alike.
from __future__ import print_function

import sys

import plexo

font = sys.argv[2]  # sys.argv: the program, this script, the font
plexo.init_plexo(1, 160, 120, [], "installed")
plexo.fnt_init(0, font)
w, h = plexo.fnt_textsize(0, "Plexo")
assert w > 20 and h > 8, "the installed font measures %dx%d" % (w, h)
sh = plexo.getshader("shader2dflat")
for frame in range(3):
    plexo.scn_clear(0x203040)
    plexo.draw_window(0, 10, 10, 8, 4)
    plexo.fnt_textout(0, 20, 20, 0xFFFFFF, 0, "Plexo")
    plexo.flipbuffer(0)
print("drew 3 frames; Plexo measures %dx%d" % (w, h))
