# plexo_testlib.py -- helpers shared by the end-to-end scripts (Python 2, run inside plexo):
# image files the scripts write themselves, screenshots of the window read back as pixels,
# and the check that a call raises a given error. Scripts find it in their own folder
# (they add os.getcwd() to sys.path); tests.cmake lists ../lib among the FIXTURES.
#
# A script that fails after taking a screenshot leaves that screenshot behind as
# rejected-<title>.png in its folder; run_script.py keeps it beside the test's build folder
# and says where.
import os
import struct
import subprocess
import sys
import zlib

import plexo


def write(name, data):
    f = open(name, "wb")
    f.write(data)
    f.close()


def png_chunk(kind, body):
    return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)


def png(width, height, colour, alpha=False):
    """An 8-bit true-colour PNG; colour(x, y) gives 0xAARRGGBB (alpha used when alpha=True)."""
    rows = []
    for y in range(height):
        row = ["\x00"]
        for x in range(width):
            c = colour(x, y)
            row.append(struct.pack("BBB", (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF))
            if alpha:
                row.append(chr((c >> 24) & 0xFF))
        rows.append("".join(row))
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0)
    return ("\x89PNG\r\n\x1a\n" + png_chunk("IHDR", ihdr) +
            png_chunk("IDAT", zlib.compress("".join(rows))) + png_chunk("IEND", ""))


def bmp(width, height, colour):
    """A 24-bit bottom-up BMP; colour(x, y) gives 0x00RRGGBB."""
    pad = (4 - (width * 3) % 4) % 4
    rows = []
    for y in range(height - 1, -1, -1):
        rows.append("".join(struct.pack("BBB", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF)
                            for c in [colour(x, y) for x in range(width)]) + "\x00" * pad)
    pixels = "".join(rows)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return struct.pack("<2sIHHI", "BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info)) + info + pixels


def _shift(mask):
    s = 0
    while mask and not (mask >> s) & 1:
        s += 1
    return s


def _grab(title):
    p = subprocess.Popen(["xwd", "-silent", "-name", title], stdout=subprocess.PIPE)
    out = p.communicate()[0]
    assert p.returncode == 0, "xwd failed"
    head = struct.unpack(">25I", out[:100])
    header_size, width, height, byte_order = head[0], head[4], head[5], head[7]
    bpp, bpl, rmask, gmask, bmask, ncolors = head[11], head[12], head[14], head[15], head[16], head[19]
    assert bpp == 32, "expected 32 bits per pixel, got %d" % bpp
    rs, gs, bs = _shift(rmask), _shift(gmask), _shift(bmask)
    order = "<" if byte_order == 0 else ">"
    at = header_size + ncolors * 12
    rows = []
    for y in range(height):
        words = struct.unpack(order + "%dI" % width, out[at + y * bpl:at + y * bpl + width * 4])
        rows.append([((w & rmask) >> rs) << 16 | ((w & gmask) >> gs) << 8 | ((w & bmask) >> bs)
                     for w in words])
    return rows


_mapped = set()
_last_shot = []  # [title, rows] of the latest screenshot, saved if the script then fails


def save_screenshot(rows, name):
    """Writes rows of 0x00RRGGBB ints as the PNG file name; returns its absolute path."""
    path = os.path.abspath(name)
    write(path, png(len(rows[0]), len(rows), lambda x, y: rows[y][x]))
    return path


def _save_rejected(kind, value, tb):
    """sys.excepthook: the script failed; keep the screenshot it was looking at."""
    if _last_shot:
        title, rows = _last_shot
        safe = "".join(c if c.isalnum() or c in "-_" else "_" for c in title)
        path = save_screenshot(rows, "rejected-%s.png" % safe)
        sys.stderr.write("plexo_testlib: the last screenshot before the failure is saved as %s\n" % path)
    _previous_hook(kind, value, tb)


_previous_hook = sys.excepthook
sys.excepthook = _save_rejected


def screenshot(title):
    """The window's pixels as rows of 0x00RRGGBB ints: what the X server shows (xwd of the
    window named title). The window is mapped some time after init_plexo, and frames
    presented before that are lost, so this waits for it to be visible and presents until
    two grabs agree."""
    if title not in _mapped:
        subprocess.call(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^%s$" % title],
                        stdout=open(os.devnull, "w"))
        _mapped.add(title)
    last = None
    for attempt in range(50):
        plexo.flipbuffer(0)
        shot = _grab(title)
        _last_shot[:] = [title, shot]
        if shot == last:
            return shot
        last = shot
    raise AssertionError("the window never showed a steady frame")


def expect(exc, text, fn, *args):
    """fn(*args) must raise exc whose message contains text; returns the message."""
    try:
        fn(*args)
    except exc as e:
        assert text in str(e), "%s%r: %r lacks %r" % (fn.__name__, args, str(e), text)
        return str(e)
    raise AssertionError("%s%r did not raise %s" % (fn.__name__, args, exc.__name__))
