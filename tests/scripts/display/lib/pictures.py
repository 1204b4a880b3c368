# pictures.py -- frames the window tests show (Python 2): a BMP file of four coloured
# quadrants, loaded as the scene's background, and what each screen pixel should be.
import struct

QUADRANTS = (0xE02010, 0x10C040, 0x2040F0, 0xF0E030)  # top left, top right, bottom left, right


def quadrant(x, y, width, height):
    return QUADRANTS[(2 if y >= height // 2 else 0) + (1 if x >= width // 2 else 0)]


def write_quadrant_bmp(name, width, height):
    """A 24-bit bottom-up BMP of the four quadrants."""
    pad = (4 - (width * 3) % 4) % 4
    rows = []
    for y in range(height - 1, -1, -1):
        row = []
        for x in range(width):
            c = quadrant(x, y, width, height)
            row.append(struct.pack("BBB", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF))
        rows.append("".join(row) + "\x00" * pad)
    pixels = "".join(rows)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    head = struct.pack("<2sIHHI", "BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    f = open(name, "wb")
    f.write(head + info + pixels)
    f.close()


def stretched_quadrant(width, height, margin):
    """expected(x, y) for the quadrants stretched to width x height: None within margin
    pixels of a quadrant edge, where the stretch may round either way."""
    def expected(x, y):
        if abs(2 * x + 1 - width) <= 2 * margin or abs(2 * y + 1 - height) <= 2 * margin:
            return None
        return quadrant(x, y, width, height)
    return expected
