# What a Python 3 script sees where Python 2 and 3 differ (run by plexo3 and by python3 with
# the extension module): str and bytes texts, characters outside Latin-1 as "?", names in
# the file-system encoding, getclipboard's str, bytes and bytearray for "S", OSError, int
# results. Needs the text scripts' font (Fonts/Sans16.fnt).
import os
import struct
import sys

sys.path.insert(0, os.getcwd())  # the helpers lie beside the script
import plexo
from plexo_testlib import expect


def bmp(width, height, rgb):
    """A 24-bit BMP of one colour: its cache copy (a JPEG) shows that it loaded."""
    row = bytes(rgb[::-1]) * width + b"\x00" * ((4 - width * 3 % 4) % 4)
    pixels = row * height
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54) + info + pixels


assert plexo.init_plexo(1, 160, 120, [], "Py3 \u20ac title") == [0, 0]   # a title outside Latin-1 is fine
assert plexo.fnt_init(0, "Fonts/Sans16.fnt") == 1

# Texts: str as Latin-1, bytes and bytearray as they are; what Latin-1 cannot hold is "?".
size = plexo.fnt_textsize
assert size(0, "caf\xe9") == size(0, b"caf\xe9") == size(0, bytearray(b"caf\xe9"))
assert size(0, "a\u20acb") == size(0, "a?b") and size(0, "a\u20acb") != size(0, "a\x80b")
assert size(0, "\U0001F600") == size(0, "?")
assert plexo.fnt_parsize(0, 100, "x\u0153y") == plexo.fnt_parsize(0, 100, b"x?y")
for text in ["t\u20ac", b"t\xe9", bytearray(b"t")]:
    assert plexo.fnt_textout(0, 10, 10, 0xFFFFFF, 0, text) == 1
    assert plexo.fnt_parout(0, 100, 10, 30, 0xFFFFFF, 0, text) == 1
    assert plexo.fnt_textout3d(0, 10, 50, 1.5, 0xFFFFFF, 0, text) == 1
# "S" refuses what is not text, in the parser's words.
expect(TypeError, "argument 2 must be str, bytes or bytearray, not int", size, 0, 5)
expect(TypeError, "not NoneType", plexo.tx_load, 1, None, 0)
expect(TypeError, "not float", plexo.db_exec, 1.5)

# Names: the file-system encoding (UTF-8 on disk); bytes as they are.
open("caf\xe9.bmp", "wb").write(bmp(4, 4, (255, 0, 0)))
assert plexo.tx_load(1, "caf\xe9.bmp", 0) == 1
assert os.path.exists("cache/caf\xe9.jpg"), os.listdir("cache")
open("b\xfcro.bmp", "wb").write(bmp(4, 4, (0, 255, 0)))
assert plexo.tx_load(2, "b\xfcro.bmp".encode("utf-8"), 0) == 1
assert os.path.exists("cache/b\xfcro.jpg"), os.listdir("cache")
assert plexo.scn_background(bytearray("caf\xe9.bmp".encode())) == 1
assert plexo.getshader("SHADER2D") == plexo.getshader(b"shader2d") == 9

# A file that exists but cannot be decoded: OSError (IOError is the same class).
open("bad.png", "wb").write(b"\x89PNG\r\n\x1a\n" + b"\x00" * 40)
expect(OSError, "bad.png", plexo.tx_load, 3, "bad.png", 0)
assert IOError is OSError

# The clipboard gives str, read as Latin-1; what Latin-1 cannot hold went as "?".
assert plexo.toclipboard("caf\xe9 \u20ac") == 1
clip = plexo.getclipboard()
assert type(clip) is str and clip == "caf\xe9 ?", repr(clip)
assert plexo.toclipboard(b"raw\xe9") == 1 and plexo.getclipboard() == "raw\xe9"

# SQL text as bytes or str; int results everywhere, long or not under Python 2.
assert plexo.db_exec(b"select 1") == -1 and plexo.db_exec("select \u20ac") == -1
for result in [plexo.setvary(17, 256), plexo.copy_buffer(0), plexo.getshader("shader2d"),
               plexo.scn_clear(0), plexo.rnd(10)]:
    assert type(result) is int, type(result)
assert plexo.__doc__ is None and plexo.draw_sprite.__doc__ == "(tx,x1,y1,x2,y2,u1,v1,u2,u2,sh)"
assert plexo.flipbuffer(0) == 1
print("python 3 differences ok")
