# layout.py: fnt_parsize in a real font, with the line pitch of line height + 1.
from __future__ import print_function
import plexo

plexo.fnt_init(1, "fonts\\sans16.fnt")
w, lh = plexo.fnt_textsize(1, "x")
pitch = lh + 1

assert plexo.fnt_parsize(1, 100, "") == [100, 0]
assert plexo.fnt_parsize(1, -5, "") == [0, 0]
assert plexo.fnt_parsize(1, 100, "a\n") == [100, pitch]
assert plexo.fnt_parsize(1, 100, "a\nb") == [100, 2 * pitch]
assert plexo.fnt_parsize(1, 1000, "ab\ncd") == [1000, 2 * pitch]

hello_world = plexo.fnt_textsize(1, "hello world")[0]
hello_worl = plexo.fnt_textsize(1, "hello worl")[0]
# Fits on one line when the whole text stays below the width.
assert plexo.fnt_parsize(1, hello_world + 1, "hello world") == [hello_world + 1, pitch]
# Breaks after the space when "hello worl" reaches the width.
assert plexo.fnt_parsize(1, hello_worl, "hello world") == [hello_worl, 2 * pitch]

# A word wider than the width still gets laid out, one piece per line; width 0 puts
# every character on a line of its own.
word = "Supercalifragilistic"
lines = plexo.fnt_parsize(1, 30, word)[1] // pitch
assert 2 <= lines <= len(word), lines
assert plexo.fnt_parsize(1, 0, "abc")[1] == 3 * pitch

plexo.init_plexo(1, 320, 240)
assert plexo.fnt_parout(1, 30, 0, 0, 0xFFFFFF, 0, word) == 1
assert plexo.fnt_parout(1, 0, 0, 0, 0xFFFFFF, 0, "abc") == 1
assert plexo.fnt_parout(1, -7, 0, 0, 0xFFFFFF, 0, "a b\nc") == 1
assert plexo.fnt_parout(1, 100, 0, 0, 0xFFFFFF, 0, "") == 1
print("text layout ok")
