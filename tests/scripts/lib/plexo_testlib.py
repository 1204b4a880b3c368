# plexo_testlib.py -- the one helper module of the end-to-end scripts (run inside plexo,
# plexo3 or python3 with the extension module: the syntax both interpreters read, file data as
# bytes). Scripts find it in their own folder (they add os.getcwd() to sys.path);
# tests.cmake lists ../lib among the FIXTURES. Sections:
#   files        image files the scripts write, also malformed ones
#   screenshots  the window read back with xwd; the screen read with XGetImage; closing,
#                synthetic input (xdotool) and frames pumped until events arrive
#   pictures     what a pixel should be: quadrants, coordinates, stretching, blends
#   checks       a call must raise a given error
#
# A script that fails after taking a screenshot leaves that screenshot behind as
# rejected-<title>.png in its folder; run_script.py keeps it beside the test's build folder
# and says where.
import ctypes
import ctypes.util
import os
import struct
import subprocess
import sys
import time
import zlib

import plexo

# --- files -------------------------------------------------------------------------------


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
        row = [b"\x00"]
        for x in range(width):
            c = colour(x, y)
            row.append(struct.pack("BBB", (c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF))
            if alpha:
                row.append(struct.pack("B", (c >> 24) & 0xFF))
        rows.append(b"".join(row))
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr) +
            png_chunk(b"IDAT", zlib.compress(b"".join(rows))) + png_chunk(b"IEND", b""))


def bmp(width, height, colour):
    """A 24-bit bottom-up BMP; colour(x, y) gives 0x00RRGGBB."""
    pad = (4 - (width * 3) % 4) % 4
    rows = []
    for y in range(height - 1, -1, -1):
        rows.append(b"".join(struct.pack("BBB", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF)
                            for c in [colour(x, y) for x in range(width)]) + b"\x00" * pad)
    pixels = b"".join(rows)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info)) + info + pixels


def png_declaring(width, height, data_rows=1):
    """A well-formed PNG whose header declares width x height but carries few rows."""
    ihdr = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    raw = (b"\x00" + b"\x10\x20\x30" * 4) * data_rows
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr) + png_chunk(b"IDAT", zlib.compress(raw)) +
            png_chunk(b"IEND", b""))


def bmp_declaring(width, height):
    """A BMP whose header declares width x height with almost no pixel data."""
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 32, 0, 0, 2835, 2835, 0, 0)
    pixels = b"\x00" * 64
    head = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    return head + info + pixels


def jpeg_declaring(jpeg, width, height):
    """The JPEG with its frame header (SOF0) patched to declare width x height."""
    i = jpeg.find(b"\xff\xc0")
    assert i > 0, "no SOF0 marker"
    return jpeg[:i + 5] + struct.pack(">HH", height, width) + jpeg[i + 9:]


def write_quadrant_bmp(name, width, height):
    write(name, bmp(width, height, lambda x, y: quadrant(x, y, width, height)))


# --- screenshots ---------------------------------------------------------------------------

def _shift(mask):
    s = 0
    while mask and not (mask >> s) & 1:
        s += 1
    return s


def _grab(window):
    p = subprocess.Popen(["xwd", "-silent", "-id", str(window)], stdout=subprocess.PIPE)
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


def visible_window(title, seconds=10.0):
    """The mapped window of this process titled title, waited for. Found by process and
    _NET_WM_NAME: under a UTF-8 locale (Python 3's) WM_NAME is not of type STRING, and
    name searches of xdotool and xwd do not see it."""
    deadline = time.time() + seconds
    while True:
        p = subprocess.Popen(["xdotool", "search", "--onlyvisible", "--pid", str(os.getpid())],
                             stdout=subprocess.PIPE)
        for w in p.communicate()[0].split():
            if window_name(int(w)) == title.encode("utf-8"):
                return int(w)
        if time.time() > deadline:
            raise AssertionError("no visible window titled %r" % title)
        time.sleep(0.05)


def screenshot(title):
    """The window's pixels as rows of 0x00RRGGBB ints: what the X server shows (xwd of the
    window named title). The window is mapped some time after init_plexo, and frames
    presented before that are lost, so this waits for it to be visible and presents until
    two grabs agree."""
    window = visible_window(title)
    last = None
    for attempt in range(50):
        plexo.flipbuffer(0)
        shot = _grab(window)
        _last_shot[:] = [title, shot]
        if shot == last:
            return shot
        last = shot
    raise AssertionError("the window never showed a steady frame")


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


# The screen through libX11 (ctypes): windows by name, their client areas, screenshots of
# any part of the screen, the close request of a window manager.
_x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
_x.XOpenDisplay.restype = ctypes.c_void_p
_x.XOpenDisplay.argtypes = [ctypes.c_char_p]
_x.XDefaultRootWindow.restype = ctypes.c_ulong
_x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
_x.XDisplayWidth.argtypes = [ctypes.c_void_p, ctypes.c_int]
_x.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
_x.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                          ctypes.POINTER(ctypes.c_ulong),
                          ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                          ctypes.POINTER(ctypes.c_uint)]
_x.XFree.argtypes = [ctypes.c_void_p]
_x.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long,
                                  ctypes.c_long, ctypes.c_int, ctypes.c_ulong,
                                  ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
                                  ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
                                  ctypes.POINTER(ctypes.POINTER(ctypes.c_ubyte))]
_x.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                            ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int),
                            ctypes.POINTER(ctypes.c_uint), ctypes.POINTER(ctypes.c_uint),
                            ctypes.POINTER(ctypes.c_uint), ctypes.POINTER(ctypes.c_uint)]
_x.XTranslateCoordinates.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong,
                                     ctypes.c_int, ctypes.c_int, ctypes.POINTER(ctypes.c_int),
                                     ctypes.POINTER(ctypes.c_int),
                                     ctypes.POINTER(ctypes.c_ulong)]
_x.XGetImage.restype = ctypes.c_void_p
_x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                         ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
_x.XDestroyImage.argtypes = [ctypes.c_void_p]
_x.XInternAtom.restype = ctypes.c_ulong
_x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
_x.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                          ctypes.c_void_p]
_x.XFlush.argtypes = [ctypes.c_void_p]
_x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]


class _XImage(ctypes.Structure):
    # The leading fields of Xlib's XImage, as far as they are read here.
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]


class _ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("l", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _ClientMessage), ("pad", ctypes.c_long * 24)]


_CLIENT_MESSAGE = 33
_Z_PIXMAP = 2
_ALL_PLANES = 0xFFFFFFFF

_connection = []  # [display, root window], opened at the first use


def _dpy():
    if not _connection:
        d = _x.XOpenDisplay(None)
        if not d:
            raise RuntimeError("cannot open the X display")
        _connection[:] = [d, _x.XDefaultRootWindow(d)]
    return _connection[0]


def _root():
    _dpy()
    return _connection[1]


def screen_size():
    return _x.XDisplayWidth(_dpy(), 0), _x.XDisplayHeight(_dpy(), 0)


def _children(window):
    root, parent = ctypes.c_ulong(), ctypes.c_ulong()
    kids, n = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
    if not _x.XQueryTree(_dpy(), window, ctypes.byref(root), ctypes.byref(parent),
                         ctypes.byref(kids), ctypes.byref(n)):
        return []
    out = [kids[i] for i in range(n.value)]
    if kids:
        _x.XFree(kids)
    return out


def window_name(window):
    """The window's title as bytes (_NET_WM_NAME, else WM_NAME, of any type), or None."""
    for prop in (b"_NET_WM_NAME", b"WM_NAME"):
        kind, form = ctypes.c_ulong(), ctypes.c_int()
        n, rest = ctypes.c_ulong(), ctypes.c_ulong()
        data = ctypes.POINTER(ctypes.c_ubyte)()
        if _x.XGetWindowProperty(_dpy(), window, _x.XInternAtom(_dpy(), prop, 0), 0, 1024, 0, 0,
                                 ctypes.byref(kind), ctypes.byref(form), ctypes.byref(n),
                                 ctypes.byref(rest), ctypes.byref(data)) == 0 and data:
            name = ctypes.string_at(data, n.value) if form.value == 8 else None
            _x.XFree(data)
            if name is not None:
                return name
    return None


def find_window(title):
    """The X window named title (searched through the whole tree), or None."""
    pending = [_root()]
    want = title.encode("utf-8")
    while pending:
        w = pending.pop()
        if window_name(w) == want:
            return w
        pending.extend(_children(w))
    return None


def client_rect(window):
    """(x, y, width, height) of the window's client area on the screen."""
    root = ctypes.c_ulong()
    x, y = ctypes.c_int(), ctypes.c_int()
    w, h, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
    _x.XSync(_dpy(), 0)
    _x.XGetGeometry(_dpy(), window, ctypes.byref(root), ctypes.byref(x), ctypes.byref(y),
                    ctypes.byref(w), ctypes.byref(h), ctypes.byref(border), ctypes.byref(depth))
    sx, sy, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
    _x.XTranslateCoordinates(_dpy(), window, _root(), 0, 0, ctypes.byref(sx), ctypes.byref(sy),
                             ctypes.byref(child))
    return sx.value, sy.value, w.value, h.value


class Shot(object):
    """A part of the screen as rows of 0x00RRGGBB ints."""

    def __init__(self, x, y, width, height):
        self.width, self.height = width, height
        p = _x.XGetImage(_dpy(), _root(), x, y, width, height, _ALL_PLANES, _Z_PIXMAP)
        if not p:
            raise RuntimeError("XGetImage failed")
        try:
            img = _XImage.from_address(p)
            if img.bits_per_pixel != 32 or img.byte_order != 0:
                raise RuntimeError("unexpected screen format: %d bits" % img.bits_per_pixel)
            shifts = [_shift(m) for m in (img.red_mask, img.green_mask, img.blue_mask)]
            masks = (img.red_mask, img.green_mask, img.blue_mask)
            raw = ctypes.string_at(img.data, img.bytes_per_line * height)
            self.rows = []
            _last_shot[:] = ["screen", self.rows]
            for j in range(height):
                words = struct.unpack_from("<%dI" % width, raw, j * img.bytes_per_line)
                if masks == (0xFF0000, 0xFF00, 0xFF):
                    self.rows.append([v & 0xFFFFFF for v in words])
                else:
                    self.rows.append([(((v & masks[0]) >> shifts[0]) << 16) |
                                      (((v & masks[1]) >> shifts[1]) << 8) |
                                      ((v & masks[2]) >> shifts[2]) for v in words])
        finally:
            _x.XDestroyImage(p)

    def pixel(self, x, y):
        return self.rows[y][x]

    def mismatches(self, expected, limit=5):
        """Up to limit (x, y, got, want) where expected(x, y) is not None and differs."""
        out = []
        for y in range(self.height):
            row = self.rows[y]
            for x in range(self.width):
                want = expected(x, y)
                if want is not None and row[x] != want:
                    out.append((x, y, "%06X" % row[x], "%06X" % want))
                    if len(out) >= limit:
                        return out
        return out


def shot_of_client(window):
    x, y, w, h = client_rect(window)
    return Shot(x, y, w, h)


def request_close(window):
    """What a window manager does when the user closes a window: WM_DELETE_WINDOW."""
    ev = _XEvent()
    ev.xclient.type = _CLIENT_MESSAGE
    ev.xclient.window = window
    ev.xclient.message_type = _x.XInternAtom(_dpy(), b"WM_PROTOCOLS", 0)
    ev.xclient.format = 32
    ev.xclient.l[0] = _x.XInternAtom(_dpy(), b"WM_DELETE_WINDOW", 0)
    ev.xclient.l[1] = 0  # CurrentTime
    _x.XSendEvent(_dpy(), window, 0, 0, ctypes.byref(ev))
    _x.XFlush(_dpy())


def destroy_window(window):
    """Another client destroys the window (the program then gets X errors naming it)."""
    _x.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    _x.XDestroyWindow(_dpy(), window)
    _x.XSync(_dpy(), 0)


def xdotool(*args):
    subprocess.check_call(["xdotool"] + [str(a) for a in args])


def pump_until(done, seconds=10.0):
    """Runs frames, collecting getevents, until done(events) holds; the events so far."""
    events = []
    deadline = time.time() + seconds
    while True:
        plexo.flipbuffer(0)
        events.extend(plexo.getevents())
        if done(events):
            return events
        if time.time() > deadline:
            raise AssertionError("timed out; events so far: %r" % events[-40:])


def wait_for_client(window, width, height, seconds=10.0):
    """Runs frames until the client area is width x height; its rect and the events."""
    box = [None]

    def sized(_):
        box[0] = client_rect(window)
        return box[0][2:] == (width, height)
    events = pump_until(sized, seconds)
    return box[0], events


def signed(v):
    v &= 0xFFFFFFFF
    return v - (1 << 32) if v & 0x80000000 else v


# --- pictures ------------------------------------------------------------------------------

QUADRANTS = (0xE02010, 0x10C040, 0x2040F0, 0xF0E030)  # top left, top right, bottom left, right


def quadrant(x, y, width, height):
    return QUADRANTS[(2 if y >= height // 2 else 0) + (1 if x >= width // 2 else 0)]


def coordinates(x, y):
    """A colour that names its pixel, for frames up to 4096 x 4096."""
    return (x << 12) | y


def stretch_index(i, n, m):
    """The source pixel of target pixel i when n pixels are stretched to m, as SDL_BlitScaled
    picks it: a 16.16 step of n / m, starting half a step in."""
    step = (n << 16) // m
    return (step // 2 + i * step) >> 16


def stretched(colour, frame_width, frame_height, width, height):
    """expected(x, y) for the frame colour(x, y) of frame_width x frame_height stretched to
    width x height."""
    def expected(x, y):
        return colour(stretch_index(x, frame_width, width), stretch_index(y, frame_height, height))
    return expected


def near(a, b, tolerance):
    return all(abs(((a >> s) & 0xFF) - ((b >> s) & 0xFF)) <= tolerance for s in (0, 8, 16))


def half(c):
    """What "shader2dwindow" makes of texel c over black."""
    return (c & 0xFEFEFEFE) >> 1


# --- checks --------------------------------------------------------------------------------

LONG = type(2 ** 64)  # the type of results that Python 2 gives as long (1L): int under Python 3

def expect(exc, text, fn, *args):
    """fn(*args) must raise exc whose message contains text; returns the message."""
    try:
        fn(*args)
    except exc as e:
        assert text in str(e), "%s%r: %r lacks %r" % (fn.__name__, args, str(e), text)
        return str(e)
    raise AssertionError("%s%r did not raise %s" % (fn.__name__, args, exc.__name__))
