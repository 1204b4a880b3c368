# A cache folder that cannot be made (a file named "cache" stands in its way): the texture
# still loads, and the failure is reported in one line on standard error.
from __future__ import print_function
import os, sys
sys.path.insert(0, os.getcwd())
import plexo
from plexo_testlib import *

W, H = 160, 120

write("cache", b"not a folder")
plexo.init_plexo(1, W, H)
plexo.scn_clear(0)
plexo.tx_load(4, "true.bmp", 0)       # a BMP gets a JPEG cache copy, which cannot be written
plexo.tx_load(6, "true.bmp", 1)       # masked: a BMP copy, which cannot be written either
plexo.draw_sprite(4, 0, 0, 7, 5, 0, 0, 7, 5, plexo.getshader("shader2d"))
a = screen()
plexo.tx_setsolid(4, 0)
plexo.scn_clear(0)
b = screen()
assert a != b, "the texture did not load"
assert open("cache").read() == "not a folder"
print("ok")
