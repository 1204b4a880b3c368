# Files as a script names them: the window skin keeps its key colour although an older run
# left a JPEG copy of it, missing names get one hint line each on standard error (checked by
# file_names_check.py), names with a zero byte are refused, and named pipes standing where a
# font or "shader.dll" would be are not opened.
from __future__ import print_function
import os, sys
sys.path.insert(0, os.getcwd())
import plexo
from plexo_testlib import *

W, H = 160, 120
TITLE = "core file names"
KEY = 0x00FF00FF
BACK = 0x00203040


def skin(x, y):
    return KEY if (x + y) % 3 == 0 else (x * 10) << 16 | (y * 10) << 8 | 0x80


write("window.bmp", bmp(24, 24, skin))
# What an older run left: the skin loaded unmasked, so its copy became cache/window.jpg.
plexo.tx_load(20, "window.bmp", 0)
assert os.listdir("cache") == ["window.jpg"], os.listdir("cache")
os.mkfifo("shader.dll")
os.mkfifo("pipe.fnt")

plexo.init_plexo(1, W, H, ["ExFill"], TITLE)   # returns although shader.dll is a pipe
assert sorted(os.listdir("cache")) == ["window.bmp", "window.jpg"], os.listdir("cache")
plexo.scn_clear(BACK)
plexo.draw_sprite(15, 0, 0, 24, 24, 0, 0, 24, 24, plexo.getshader("shader2d"))
shot = screenshot(TITLE)
for y in range(24):
    for x in range(24):
        want = BACK if skin(x, y) == KEY else skin(x, y)
        assert shot[y][x] == want, "skin texel %d,%d: %06x, want %06x" % (x, y, shot[y][x], want)

plexo.fnt_init(1, "pipe.fnt")   # returns at once, loads nothing

# One hint line per distinct missing name (repeats say nothing more).
plexo.tx_load(1, "Pics\\Tre.bmp", 0)
plexo.tx_load(2, "Pics\\Tre.bmp", 1)
plexo.scn_background("sky.PNG")
plexo.fnt_init(0, "fonts/none.fnt")
plexo.fnt_init(0, "fonts/none.fnt")
assert plexo.getshader("shadr2d") == 0
assert plexo.getshader("shadr2d") == 0

# A zero byte would cut the name short: refused before anything is looked up.
write("a.bmp", bmp(4, 4, skin))
for call in [lambda: plexo.tx_load(3, "a.bmp\0.png", 0),
             lambda: plexo.scn_background("a.bmp\0x"),
             lambda: plexo.fnt_init(2, "a.fnt\0")]:
    try:
        call()
        raise AssertionError("a name with a zero byte was accepted")
    except ValueError as e:
        assert "must not contain a zero byte" in str(e), str(e)
        print("ValueError:", e)
assert sorted(os.listdir("cache")) == ["window.bmp", "window.jpg"], os.listdir("cache")
print("ok")
