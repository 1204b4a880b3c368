"""Image files of the benchmark: PNG and BMP writers and the frame dumps every program
writes ("PLXF", width, height as uint32 little-endian, then words 0x00RRGGBB)."""
import struct
import zlib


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


def write_png(path, w, h, rgb):
    """8-bit RGB, no filtering."""
    stride = w * 3
    raw = b"".join(b"\x00" + rgb[y * stride:(y + 1) * stride] for y in range(h))

    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 6)))
        f.write(chunk(b"IEND", b""))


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
