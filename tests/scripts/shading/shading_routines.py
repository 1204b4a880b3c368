# Built-in routines from a script: "shaderflat" over a depth buffer designated with setvary
# (spare buffer 0 is designation 2), drawn twice at the same depth (the second draw changes
# nothing), "shader2d" and "shader2dmul" on a texture over white, checked on screenshots.
from __future__ import print_function
import os, sys
sys.path.insert(0, os.getcwd())
import plexo
from plexo_testlib import *

W, H = 64, 48
TITLE = "shading routines"
plexo.init_plexo(1, W, H, [], TITLE)
flat, sh2d, mul = plexo.getshader("shaderflat"), plexo.getshader("shader2d"), plexo.getshader("shader2dmul")

# Spare buffer 0 as depth buffer, filled with 0x7F7F7F7F through copy_buffer.
plexo.scn_clear(0x7F7F7F7F)
plexo.copy_buffer(0)
plexo.setvary(2, 2)
plexo.scn_clear(0x00FFFFFF)
plexo.setvary(11, 0x00C0FFEE)
quad = [8, 8, 0, 0, 40, 8, 0, 0, 40, 24, 0, 0, 8, 24, 0, 0]
plexo.draw_poly(0, quad, flat)
plexo.setvary(11, 0x00123456)
plexo.draw_poly(0, quad, flat)  # same depth (0): not nearer, so nothing is drawn

# A texture of two colours and the key colour; "shader2d" copies, "shader2dmul" multiplies.
def texel(u, v):
    if u < 8:
        return 0x00FF00FF
    return 0x00808080 if v < 8 else 0x00FFFFFF
write("tex.png", png(16, 16, texel))
plexo.tx_load(3, "tex.png", 0)
plexo.draw_sprite(3, 44, 30, 60, 46, 0, 0, 16, 16, sh2d)
plexo.draw_sprite(3, 8, 30, 24, 46, 0, 0, 16, 16, mul)

shot = screenshot(TITLE)
for y in range(H):
    for x in range(W):
        c = 0x00FFFFFF
        if 8 <= x < 40 and 8 <= y < 24:
            c = 0x00C0FFEE
        if 44 <= x < 60 and 30 <= y < 46 and x - 44 >= 8:
            c = texel(x - 44, y - 30)
        if 8 <= x < 24 and 30 <= y < 46 and x - 8 >= 8:
            c = 0x007F7F7F if y - 30 < 8 else 0x00FEFEFE  # (t * 255) >> 8 per byte
        assert shot[y][x] == c, (x, y, hex(shot[y][x]), hex(c))
print("ok")
