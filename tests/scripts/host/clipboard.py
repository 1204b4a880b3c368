# The clipboard: text out and back, str() forms, cut at a zero byte, Latin-1 bytes.
from __future__ import print_function
import plexo

cases = [
    ("abc", "abc"),
    (42, "42"),
    (u"uni", "uni"),
    ("ab\x00cd", "ab"),
    ("caf\xe9 \xff", "caf\xe9 \xff"),
    ("", ""),
]
for value, expected in cases:
    assert plexo.toclipboard(value) == 1
    got = plexo.getclipboard()
    assert type(got) is str and got == expected, (value, got, expected)
print("clipboard checked")
