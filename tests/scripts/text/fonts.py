# fonts.py: fnt_init with a font made by plexo-mkfont, measured as the tool said it would be.
from __future__ import print_function
import re
import plexo

# Loading and measuring need no scene.
assert plexo.fnt_init(0, "fonts\\sans16.fnt") == 1
said = {}
for line in open("measures.txt"):
    m = re.match(r'measure "(.*)": (-?\d+) (\d+)$', line.strip())
    if m:
        said[m.group(1)] = [int(m.group(2)), int(m.group(3))]
assert len(said) == 3, said
for text, size in said.items():
    got = plexo.fnt_textsize(0, text)
    assert type(got) is list, got
    assert got == size, (text, got, size)
height = said["Hello, world"][1]
assert height > 16, height

# A missing file and a truncated one are silent and leave the slot as it was.
assert plexo.fnt_init(0, "no-such-font.fnt") == 1
data = open("Fonts/Sans16.fnt", "rb").read()
open("short.fnt", "wb").write(data[:len(data) // 2])
assert plexo.fnt_init(0, "short.fnt") == 1
assert plexo.fnt_textsize(0, "Hello, world") == said["Hello, world"]

# The same font in another slot; a slot never loaded measures -2 per character, height 0.
assert plexo.fnt_init(3, "Fonts/Sans16.fnt") == 1
assert plexo.fnt_textsize(3, "iiii WWWW") == said["iiii WWWW"]
assert plexo.fnt_textsize(9, "hello") == [-10, 0]
assert plexo.fnt_textsize(9, "") == [0, 0]

# Two zero bytes load an empty font: every character takes the default advance of -2.
open("empty.fnt", "wb").write(b"\0\0")
plexo.fnt_init(5, "empty.fnt")
assert plexo.fnt_textsize(5, "abc") == [-6, 0]

# Drawing after init_plexo.
plexo.init_plexo(1, 320, 240)
plexo.scn_clear(0x202830)
assert plexo.fnt_textout(0, 10, 10, 0xFFFFFF, 0, "Hello, world") == 1
assert plexo.fnt_textout3d(0, 10, 40, 1000.0, 0xFFFF00, 3, "Hello, world") == 1
assert plexo.fnt_parout(0, 120, 10, 70, 0x80FF80, 0, "The quick brown fox jumps over the lazy dog") == 1
assert plexo.flipbuffer(0) == 1
print("text fonts ok")
