# Font files that are truncated, that declare 255 glyphs and no atlas rows, or whose glyph
# rectangles lie outside their atlas load silently; drawing and measuring with them stays
# inside the frame and the atlas, and a failed load does not leave a half-read atlas in use.
from __future__ import print_function
import os, sys
sys.path.insert(0, os.getcwd())
import plexo
from plexo_testlib import *

W, H = 160, 120

plexo.init_plexo(1, W, H)
good = open("two.fnt", "rb").read()   # glyphs 'A' and 'B', 8 x 12, atlas of 12 rows

def record(code, u, v, w, h, xoff):
    return bytes(bytearray((code, u, v, w, h, xoff + 64)))

write("trunc-records.fnt", good[:5])
write("trunc-atlas.fnt", good[:len(good) - 100])
write("no-rows.fnt", b"\xff" + b"".join(record(i, i, 0, 8, 12, 0) for i in range(255)) + b"\x00")
write("outside.fnt", b"\x02" + record(65, 250, 240, 255, 255, -64) + record(66, 0, 10, 30, 200, 191) +
      b"\x01" + b"\x00" * 256)
write("empty.fnt", b"")

text = "AB" * 20 + "".join(chr(i) for i in range(256))
plexo.fnt_init(1, "two.fnt")
plexo.scn_clear(0)
plexo.fnt_textout(1, 4, 4, 0x00FFFFFF, 0, "ABAB")
reference = screen()
size_before = plexo.fnt_textsize(1, "ABAB")

for name in ["trunc-records.fnt", "trunc-atlas.fnt", "empty.fnt", "missing.fnt"]:
    plexo.fnt_init(1, name)          # silent
    # A failed load leaves the slot as it was: the same text draws the same pixels.
    plexo.scn_clear(0)
    plexo.fnt_textout(1, 4, 4, 0x00FFFFFF, 0, "ABAB")
    assert screen() == reference, "%s left the slot changed" % name
    assert plexo.fnt_textsize(1, "ABAB") == size_before

for name in ["no-rows.fnt", "outside.fnt"]:
    plexo.fnt_init(2, name)
    plexo.scn_clear(0)
    for y in (-20, 0, 60, H - 3):
        plexo.fnt_textout(2, -30, y, 0x00FFFFFF, 0, text)
        plexo.fnt_parout(2, 50, 0, y, 0x00FF0000, 0, text)
    print(name, plexo.fnt_textsize(2, text), plexo.fnt_parsize(2, 40, text))
    screen()
print("ok")
