# hardening_util.py - helpers shared by the bad-input scripts (Python 2, run inside plexo).
import os
import struct
import subprocess
import zlib

import plexo
from plexo_testlib import expect, png_chunk, write

W, H = 160, 120


def screen():
    """The X screen's pixels as an opaque byte string, after two presents. An xwd dump's
    header and colour map carry padding of no meaning; only its pixel data is kept."""
    plexo.flipbuffer(0)
    plexo.flipbuffer(0)
    p = subprocess.Popen(["xwd", "-silent", "-root"], stdout=subprocess.PIPE)
    out = p.communicate()[0]
    assert p.returncode == 0, "xwd failed"
    header_size, = struct.unpack(">I", out[0:4])
    ncolors, = struct.unpack(">I", out[76:80])
    return out[header_size + 12 * ncolors:]


def png_declaring(width, height, data_rows=1):
    """A well-formed PNG whose header declares width x height but carries few rows."""
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    raw = ("\x00" + "\x10\x20\x30" * 4) * data_rows
    return ("\x89PNG\r\n\x1a\n" + png_chunk("IHDR", ihdr) + png_chunk("IDAT", zlib.compress(raw)) +
            png_chunk("IEND", ""))


def bmp_declaring(width, height):
    """A BMP whose header declares width x height with almost no pixel data."""
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 32, 0, 0, 2835, 2835, 0, 0)
    pixels = "\x00" * 64
    head = struct.pack("<2sIHHI", "BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    return head + info + pixels


def jpeg_declaring(jpeg, width, height):
    """The JPEG with its frame header (SOF0) patched to declare width x height."""
    i = jpeg.find("\xff\xc0")
    assert i > 0, "no SOF0 marker"
    return jpeg[:i + 5] + struct.pack(">HH", height, width) + jpeg[i + 9:]


