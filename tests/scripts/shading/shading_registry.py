# getshader and setvary before and after init_plexo, and the routines of the test library
# (copied here as "shader.dll"; its path is the argument after the script).
from __future__ import print_function
import os, shutil, sys
sys.path.insert(0, os.getcwd())
import plexo
from plexo_testlib import *

W, H = 64, 48
TITLE = "shading registry"

# Before init_plexo the table is empty: every name answers 0, as a long.
for name in ["shadernormal", "shaderflat", "ExFill", 5]:
    r = plexo.getshader(name)
    assert r == 0 and type(r) is LONG, (name, r)
# setvary stores any 32-bit value and answers the long 1; slots outside 0..17 are refused.
assert plexo.setvary(11, -1) == 1 and type(plexo.setvary(11, 0)) is LONG
expect(ValueError, "setvary: s must be in 0..17, got 18", plexo.setvary, 18, 0)
expect(ValueError, "setvary: s must be in 0..17, got -1", plexo.setvary, -1, 0)

shutil.copy(sys.argv[-1], "shader.dll")  # the library: the last argument
plexo.init_plexo(1, W, H, ["ExFill", "shadernormal", "NoSuch", "exinvert"], TITLE)
table = [("shadernormal", 0), ("SHADERNORMAL", 0), ("ShaderNormal", 0), ("shaderlaut", 1),
         ("shaderrumput", 2), ("shaderreflect", 3), ("shaderfog", 4), ("shaderfont", 5),
         ("shaderprewindow", 6), ("shader2dwindow", 7), ("shader2dmul", 8), ("shader2d", 9),
         ("shader2dmulover", 10), ("shaderhutan", 11), ("shaderkristal", 12), ("shaderflat", 13),
         ("exfill", 14), ("EXFILL", 14), ("ExFill", 14), ("nosuch", 16), ("EXINVERT", 17),
         ("unknown", 0), (5, 0), (None, 0)]
for name, index in table:
    r = plexo.getshader(name)
    assert r == index and type(r) is LONG, (name, r, index)

# The library's routines draw: ExFill fills with vary slot 11, exinvert inverts.
plexo.scn_clear(0x00102030)
plexo.setvary(11, 0x00ABCDEF)
plexo.draw_poly(0, [4, 4, 0, 0, 20, 4, 0, 0, 20, 12, 0, 0, 4, 12, 0, 0], 14)
plexo.draw_sprite(0, 10, 8, 30, 20, 0, 0, 20, 12, 17)
shot = screenshot(TITLE)
for y in range(H):
    for x in range(W):
        c = 0x00102030
        if 4 <= x < 20 and 4 <= y < 12:
            c = 0x00ABCDEF
        if 10 <= x < 30 and 8 <= y < 20:
            c ^= 0x00FFFFFF
        assert shot[y][x] == c, (x, y, hex(shot[y][x]), hex(c))
print("ok")
