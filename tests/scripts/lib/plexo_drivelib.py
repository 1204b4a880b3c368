"""The one helper module of the Python 3 programs that drive plexo from outside: the
benchmark harness (bench/harness/) and the X drivers of the end-to-end tests
(tests/scripts/demo/drive_demo.py). (The Python 2 scripts that run inside plexo have
plexo_testlib.py beside this file.)

Images: a reader of 8-bit RGB PNG files, PNG and BMP writers, the frame dumps every benchmark program writes ("PLXF",
width, height as uint32 little-endian, then words 0x00RRGGBB) and their differences.

X: a private X server, synthetic input and screenshots. The server is Xvfb on a display
number it picks itself (-displayfd), so tests that run at the same time never share a
screen or the keyboard focus. Screenshots are read with libX11's XGetImage through ctypes
and written as PNG with zlib: nothing beyond Xvfb, xdotool and libX11 is needed."""
import ctypes
import os
import select
import struct
import subprocess
import time
import zlib


# --- images -----------------------------------------------------------------------------

class Frame:
    """w x h pixels as little-endian words 0x00RRGGBB (bytes B, G, R, 0)."""

    def __init__(self, w, h, data):
        if len(data) != w * h * 4:
            raise ValueError("frame of %dx%d needs %d bytes, got %d" % (w, h, w * h * 4, len(data)))
        self.w, self.h, self.data = w, h, bytes(data)

    def crc(self):
        return zlib.crc32(self.data) & 0xFFFFFFFF

    def rgb(self):
        out = bytearray(self.w * self.h * 3)
        out[0::3] = self.data[2::4]
        out[1::3] = self.data[1::4]
        out[2::3] = self.data[0::4]
        return bytes(out)


def read_frame(path):
    with open(path, "rb") as f:
        blob = f.read()
    if blob[:4] != b"PLXF" or len(blob) < 12:
        raise ValueError("%s is not a frame dump" % path)
    w, h = struct.unpack("<II", blob[4:12])
    return Frame(w, h, blob[12:])


def read_png(path):
    """Width, height and the RGB bytes of an 8-bit RGB PNG, not interlaced (what plexo's
    frame capture writes)."""
    with open(path, "rb") as f:
        data = f.read()
    pos, idat, w, h = 8, b"", 0, 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, colour = struct.unpack(">IIBB", body[:10])
            if (depth, colour) != (8, 2):
                raise ValueError("%s is not an 8-bit RGB PNG" % path)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw, stride, rows, prev = zlib.decompress(idat), w * 3, [], bytearray(w * 3)
    for y in range(h):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 3] if i >= 3 else 0
            b = prev[i]
            c = prev[i - 3] if i >= 3 else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return w, h, b"".join(rows)


def write_png(path, w, h, rgb, level=6):
    """8-bit RGB, no filtering, zlib at the given level; the file appears whole or not at all."""
    stride = w * 3
    raw = b"".join(b"\x00" + rgb[y * stride:(y + 1) * stride] for y in range(h))

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    tmp = path + ".tmp"
    with open(tmp, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, level)))
        f.write(chunk(b"IEND", b""))
    os.replace(tmp, path)


def write_frame_png(path, frame):
    write_png(path, frame.w, frame.h, frame.rgb())


def words_to_rgb(data):
    """Little-endian 0x00RRGGBB words to RGB bytes."""
    return Frame(len(data) // 4, 1, data).rgb()


def write_bmp(path, w, h, pixels):
    """24-bit BMP from a row-major list of 0x00RRGGBB values."""
    pad = (4 - (w * 3) % 4) % 4
    rows = []
    for y in range(h - 1, -1, -1):  # bottom-up
        row = bytearray()
        for x in range(w):
            p = pixels[y * w + x]
            row += bytes((p & 0xFF, (p >> 8) & 0xFF, (p >> 16) & 0xFF))
        rows.append(bytes(row) + b"\x00" * pad)
    body = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(body), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + body)


def difference(a, b):
    """(share of pixels that differ at all, share that differ by more than 16 in a channel),
    or None when the sizes differ."""
    if a.w != b.w or a.h != b.h:
        return None
    da, db = a.data, b.data
    n = a.w * a.h
    stride = a.w * 4
    differ = 0
    far = 0
    for y in range(a.h):
        start = y * stride
        if da[start:start + stride] == db[start:start + stride]:
            continue
        for i in range(start, start + stride, 4):
            if da[i:i + 3] != db[i:i + 3]:
                differ += 1
                if (abs(da[i] - db[i]) > 16 or abs(da[i + 1] - db[i + 1]) > 16 or
                        abs(da[i + 2] - db[i + 2]) > 16):
                    far += 1
    return differ / n, far / n


# --- X ----------------------------------------------------------------------------------

class XError(Exception):
    pass


class XImage(ctypes.Structure):
    # The leading fields of Xlib's XImage, as far as they are read here.
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]


class Shot:
    """An RGB picture: rgb holds width * height * 3 bytes, row after row."""

    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.rgb[i:i + 3])

    def mean(self, x, y, r=2):
        """The mean colour of the (2r+1)^2 pixels around (x, y)."""
        acc, n = [0, 0, 0], 0
        for j in range(y - r, y + r + 1):
            for i in range(x - r, x + r + 1):
                p = self.pixel(i, j)
                acc = [a + b for a, b in zip(acc, p)]
                n += 1
        return tuple(a // n for a in acc)

    def differing_pixels(self, other):
        assert (self.width, self.height) == (other.width, other.height)
        a, b = self.rgb, other.rgb
        return sum(1 for i in range(0, len(a), 3) if a[i:i + 3] != b[i:i + 3])

    def save_png(self, path):
        write_png(path, self.width, self.height, self.rgb, level=9)


class XSession:
    def __init__(self, width=1024, height=768):
        rfd, wfd = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(wfd), "-screen", "0", "%dx%dx24" % (width, height), "-nolisten", "tcp"],
            pass_fds=[wfd], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(wfd)
        number = b""
        deadline = time.monotonic() + 20
        while not number.endswith(b"\n"):
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([rfd], [], [], left)[0]:
                self.close()
                raise XError("Xvfb did not start")
            part = os.read(rfd, 16)
            if not part:
                self.close()
                raise XError("Xvfb ended at start")
            number += part
        os.close(rfd)
        self.display = ":" + number.decode().strip()
        self.env = dict(os.environ, DISPLAY=self.display)
        self.env.pop("WAYLAND_DISPLAY", None)
        self._x11 = None
        self._dpy = None

    def close(self):
        if self._dpy:
            self._x11.XCloseDisplay(self._dpy)
            self._dpy = None
        if self.server.poll() is None:
            self.server.terminate()
            try:
                self.server.wait(5)
            except subprocess.TimeoutExpired:
                self.server.kill()
                self.server.wait()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    # --- xdotool
    def xdotool(self, *args, timeout=10):
        p = subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env, capture_output=True,
                           timeout=timeout)
        return p.stdout.decode().split()

    def window_name(self, wid):
        """The window's _NET_WM_NAME as text, or None. (Under a UTF-8 locale, Python 3's,
        WM_NAME is not of type STRING, and xdotool's name search does not see it.)"""
        self._open()
        x11 = self._x11
        kind, form, n, rest = ctypes.c_ulong(), ctypes.c_int(), ctypes.c_ulong(), ctypes.c_ulong()
        data = ctypes.POINTER(ctypes.c_ubyte)()
        atom = x11.XInternAtom(self._dpy, b"_NET_WM_NAME", 0)
        del self._x_errors[:]
        if x11.XGetWindowProperty(self._dpy, wid, atom, 0, 1024, 0, 0, ctypes.byref(kind),
                                  ctypes.byref(form), ctypes.byref(n), ctypes.byref(rest),
                                  ctypes.byref(data)) != 0 or not data or self._x_errors:
            return None
        try:
            return ctypes.string_at(data, n.value).decode("utf-8", "replace") if form.value == 8 else None
        finally:
            x11.XFree(data)

    def find_window(self, name, process, timeout=30):
        """The id of the window of `process` titled exactly `name`; fails when `process`
        ends first. The same single window must be seen twice in a row: a toolkit may map
        and drop a window of the same name while it starts."""
        deadline = time.monotonic() + timeout
        seen = None
        while time.monotonic() < deadline:
            ids = [w for w in self.xdotool("search", "--onlyvisible", "--pid", process.pid)
                   if self.window_name(int(w)) == name]
            if len(ids) == 1 and ids[0] == seen:
                return int(seen)
            seen = ids[0] if len(ids) == 1 else None
            if process.poll() is not None:
                raise XError("the program ended (status %d) before its window appeared" % process.returncode)
            time.sleep(0.3)
        raise XError("no window titled %r within %d s" % (name, timeout))

    def focus(self, wid):
        self.xdotool("windowfocus", wid)

    def move_mouse(self, wid, x, y):
        self.xdotool("mousemove", "--window", wid, x, y)

    def click(self, button=1):
        self.xdotool("click", button)

    def key(self, *names):
        self.xdotool("key", *names)

    # --- screenshots
    def _open(self):
        if self._dpy:
            return
        x11 = ctypes.CDLL("libX11.so.6")
        x11.XOpenDisplay.restype = ctypes.c_void_p
        x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        x11.XGetGeometry.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong)] + \
            [ctypes.POINTER(ctypes.c_int)] * 2 + [ctypes.POINTER(ctypes.c_uint)] * 4
        x11.XGetImage.restype = ctypes.POINTER(XImage)
        x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                  ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        x11.XFree.argtypes = [ctypes.c_void_p]
        x11.XInternAtom.restype = ctypes.c_ulong
        x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
        x11.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long,
                                           ctypes.c_long, ctypes.c_int, ctypes.c_ulong,
                                           ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
                                           ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
                                           ctypes.POINTER(ctypes.POINTER(ctypes.c_ubyte))]
        # Xlib's default handler ends the process on a protocol error; record it instead.
        self._x_errors = []
        handler_type = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
        self._handler = handler_type(lambda dpy, event: self._x_errors.append(1) or 0)
        x11.XSetErrorHandler.argtypes = [handler_type]
        x11.XSetErrorHandler(self._handler)
        x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        dpy = x11.XOpenDisplay(self.display.encode())
        if not dpy:
            raise XError("cannot open display %s" % self.display)
        self._x11, self._dpy = x11, dpy

    def grab(self, wid):
        """The window's contents as a Shot."""
        self._open()
        x11 = self._x11
        root = ctypes.c_ulong()
        x, y = ctypes.c_int(), ctypes.c_int()
        w, h, border, depth = ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint(), ctypes.c_uint()
        del self._x_errors[:]
        ok = x11.XGetGeometry(self._dpy, wid, ctypes.byref(root), ctypes.byref(x), ctypes.byref(y),
                              ctypes.byref(w), ctypes.byref(h), ctypes.byref(border), ctypes.byref(depth))
        if not ok or self._x_errors:
            raise XError("no geometry for window %d" % wid)
        img = x11.XGetImage(self._dpy, wid, 0, 0, w.value, h.value, 0xFFFFFFFF, 2)  # AllPlanes, ZPixmap
        x11.XSync(self._dpy, 0)
        if not img or self._x_errors:
            raise XError("XGetImage failed for window %d" % wid)
        im = img.contents
        try:
            if im.bits_per_pixel != 32 or (im.red_mask, im.green_mask, im.blue_mask) != (0xFF0000, 0xFF00, 0xFF):
                raise XError("unexpected screen format: %d bits, masks %x %x %x" % (
                    im.bits_per_pixel, im.red_mask, im.green_mask, im.blue_mask))
            data = ctypes.string_at(im.data, im.bytes_per_line * im.height)
            rgb = bytearray(im.width * im.height * 3)
            for row in range(im.height):
                line = data[row * im.bytes_per_line:row * im.bytes_per_line + im.width * 4]
                out = rgb[row * im.width * 3:(row + 1) * im.width * 3]
                out[0::3], out[1::3], out[2::3] = line[2::4], line[1::4], line[0::4]
                rgb[row * im.width * 3:(row + 1) * im.width * 3] = out
            return Shot(im.width, im.height, bytes(rgb))
        finally:
            x11.XFree(im.data)
            x11.XFree(img)
