# Texture loading as scripts use it: what a loaded texture shows, the cache folder the loads
# leave (checked again afterwards by texture_methods_check.py), masked copies, tx_setsolid,
# PNG names, a folder named png, and a refused file that changes nothing.
from __future__ import print_function
import os, sys
sys.path.insert(0, os.getcwd())
import plexo
from plexo_testlib import *

W, H = 160, 120
TITLE = "core textures"
KEY = 0x00FF00FF


def smooth(x, y):
    return (x * 8) << 16 | (y * 8) << 8 | 0x40


def keyed(x, y):
    return KEY if (x + y) % 4 == 0 else (x * 16) << 16 | 0x2000 | y * 16


os.mkdir("pics")
write("pics/Tree.BMP", bmp(16, 16, smooth))
write("sprite.bmp", bmp(16, 16, keyed))
write("other.bmp", bmp(16, 16, smooth))
write("pic.png", png(16, 16, smooth))
os.mkdir("png")
write("png/leaf.bmp", bmp(8, 8, smooth))

plexo.init_plexo(1, W, H, [], TITLE)
sh2d = plexo.getshader("shader2d")


def show(tx):
    """The texture's top-left 16 x 16 texels as drawn one to one over black."""
    plexo.scn_clear(0)
    plexo.draw_sprite(tx, 0, 0, 16, 16, 0, 0, 16, 16, sh2d)
    return [row[:16] for row in screenshot(TITLE)[:16]]


def pattern(f):
    return [[f(x, y) for x in range(16)] for y in range(16)]


def cache():
    return sorted(os.listdir("cache")) if os.path.isdir("cache") else []


# The first load decodes the BMP itself (a Windows-style name finds it) and leaves a JPEG
# copy under the lower-cased name, in a cache folder made for it.
assert cache() == []
assert plexo.tx_load(1, "pics\\Tree.BMP", 0) == 1
assert show(1) == pattern(smooth)
assert cache() == ["tree.jpg"], cache()
# Later loads read the copy: the source may be gone.
os.remove("pics/Tree.BMP")
plexo.tx_load(2, "pics\\tree.bmp", 0)
got = show(2)
assert all(near(got[y][x], smooth(x, y), 16) for y in range(16) for x in range(16)), "the JPEG copy"

# Masked: a lossless BMP copy under the source's own name, which later loads read exactly.
plexo.tx_load(3, "sprite.bmp", 1)
assert "sprite.bmp" in cache()
os.remove("sprite.bmp")
plexo.tx_load(4, "sprite.bmp", 0)
assert show(4) == pattern(lambda x, y: 0 if keyed(x, y) == KEY else keyed(x, y))
# tx_setsolid clears the mask: the next copy is a JPEG again.
assert plexo.tx_setsolid(3, 0x123456) == 1
plexo.tx_load(3, "other.bmp", 0)
assert "other.jpg" in cache() and "other.bmp" not in cache(), cache()

# Names with ".png" are never copied.
plexo.tx_load(5, "pic.png", 0)
plexo.tx_load(5, "pic.png", 1)
assert show(5) == pattern(smooth)
assert not [n for n in cache() if n.startswith("pic")], cache()

# "png" in a folder name hands the BMP to the PNG decoder: IOError naming the file, and the
# texture and the cache folder stay as they were.
before, files = show(5), cache()
msg = expect(IOError, "png/leaf.bmp", plexo.tx_load, 5, "png/leaf.bmp", 0)
assert "PNG" in msg, msg
assert show(5) == before and cache() == files
print("ok")
