# Corrupt, truncated and oversized PNG, JPEG and BMP files raise IOError naming the file,
# change no texel of the texture (what the screen shows stays the same) and write no cache copy.
from __future__ import print_function
import os, sys
sys.path.insert(0, os.getcwd())
import plexo
from plexo_testlib import *

W, H = 160, 120

plexo.init_plexo(1, W, H)
png = open("rgb.png", "rb").read()
jpg = open("baseline.jpg", "rb").read()
bmp = open("true.bmp", "rb").read()

cases = [
    ("trunc.png", png[:len(png) // 2]),
    ("crc.png", png[:16] + b"\x00\x00\x10\x00" + png[20:]),       # IHDR no longer matches its CRC
    ("garbage.png", b"\x89PNG\r\n\x1a\n" + b"\xff" * 40),
    ("trunc.jpg", jpg[:len(jpg) * 2 // 3]),                      # data ends early
    ("garbage.jpg", b"\xff\xd8\xff\xe0" + b"\x00" * 40),
    ("trunc.bmp", bmp[:30]),
    ("garbage.bmp", b"BM" + b"\xff" * 60),
    ("huge.png", png_declaring(20000, 20000)),
    ("huge.jpg", jpeg_declaring(jpg, 20000, 20000)),
    ("huge.bmp", bmp_declaring(20000, 20000)),
]
for name, data in cases:
    write(name, data)

# What texture 5 looks like on screen after a good load.
plexo.tx_load(5, "rgba.png", 0)
def show():
    plexo.scn_clear(0x00203040)
    plexo.draw_sprite(5, 0, 0, W, H, 0, 0, 8, 6, plexo.getshader("shader2d"))
    return screen()
before = show()
cache_before = sorted(os.listdir("cache")) if os.path.isdir("cache") else []

for name, data in cases:
    msg = expect(IOError, name, plexo.tx_load, 5, name, 0)
    print("%-12s -> IOError: %s" % (name, msg))
    expect(IOError, name, plexo.tx_load, 5, name, 1)   # masked: would write a BMP copy

assert show() == before, "a refused image changed the texture"
cache_after = sorted(os.listdir("cache")) if os.path.isdir("cache") else []
assert cache_after == cache_before, "a refused image wrote a cache copy: %r" % cache_after

# The same files as the scene background: refused the same way.
for name, data in cases:
    expect(IOError, name, plexo.scn_background, name)

# The check is sensitive: a different good image does change the screen.
plexo.tx_load(5, "rgb.png", 0)
assert show() != before
print("ok")
