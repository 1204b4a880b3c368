# xwin.py -- what the window tests see and do from outside the program (Python 2, run
# inside plexo): the window's place on the X screen, screenshots of the screen read back
# with XGetImage, a close request as a window manager sends it, synthetic input through
# xdotool, and frames pumped until the expected messages have arrived.
import ctypes
import ctypes.util
import struct
import subprocess
import time

import plexo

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
_x.XFetchName.argtypes = [ctypes.c_void_p, ctypes.c_ulong,
                          ctypes.POINTER(ctypes.POINTER(ctypes.c_char))]
_x.XFree.argtypes = [ctypes.c_void_p]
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

_display = _x.XOpenDisplay(None)
if not _display:
    raise RuntimeError("cannot open the X display")
_root = _x.XDefaultRootWindow(_display)


def screen_size():
    return _x.XDisplayWidth(_display, 0), _x.XDisplayHeight(_display, 0)


def _children(window):
    root, parent = ctypes.c_ulong(), ctypes.c_ulong()
    kids, n = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
    if not _x.XQueryTree(_display, window, ctypes.byref(root), ctypes.byref(parent),
                         ctypes.byref(kids), ctypes.byref(n)):
        return []
    out = [kids[i] for i in range(n.value)]
    if kids:
        _x.XFree(kids)
    return out


def find_window(title):
    """The X window named title (searched through the whole tree), or None."""
    pending = [_root]
    while pending:
        w = pending.pop()
        name = ctypes.POINTER(ctypes.c_char)()
        if _x.XFetchName(_display, w, ctypes.byref(name)) and name:
            found = ctypes.string_at(name) == title
            _x.XFree(name)
            if found:
                return w
        pending.extend(_children(w))
    return None


def client_rect(window):
    """(x, y, width, height) of the window's client area on the screen."""
    root = ctypes.c_ulong()
    x, y = ctypes.c_int(), ctypes.c_int()
    w, h, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
    _x.XSync(_display, 0)
    _x.XGetGeometry(_display, window, ctypes.byref(root), ctypes.byref(x), ctypes.byref(y),
                    ctypes.byref(w), ctypes.byref(h), ctypes.byref(border), ctypes.byref(depth))
    sx, sy, child = ctypes.c_int(), ctypes.c_int(), ctypes.c_ulong()
    _x.XTranslateCoordinates(_display, window, _root, 0, 0, ctypes.byref(sx), ctypes.byref(sy),
                             ctypes.byref(child))
    return sx.value, sy.value, w.value, h.value


class Shot(object):
    """A part of the screen as rows of 0x00RRGGBB ints."""

    def __init__(self, x, y, width, height):
        self.width, self.height = width, height
        p = _x.XGetImage(_display, _root, x, y, width, height, _ALL_PLANES, _Z_PIXMAP)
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


def _shift(mask):
    s = 0
    while mask and not (mask >> s) & 1:
        s += 1
    return s


def shot_of_client(window):
    x, y, w, h = client_rect(window)
    return Shot(x, y, w, h)


def request_close(window):
    """What a window manager does when the user closes a window: WM_DELETE_WINDOW."""
    ev = _XEvent()
    ev.xclient.type = _CLIENT_MESSAGE
    ev.xclient.window = window
    ev.xclient.message_type = _x.XInternAtom(_display, "WM_PROTOCOLS", 0)
    ev.xclient.format = 32
    ev.xclient.l[0] = _x.XInternAtom(_display, "WM_DELETE_WINDOW", 0)
    ev.xclient.l[1] = 0  # CurrentTime
    _x.XSendEvent(_display, window, 0, 0, ctypes.byref(ev))
    _x.XFlush(_display)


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
