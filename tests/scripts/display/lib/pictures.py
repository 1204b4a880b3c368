# pictures.py -- frames the window tests show (Python 2): BMP files loaded as the scene's
# background (four coloured quadrants; a colour of its own for every pixel), and what each
# screen pixel should be, also when the frame is stretched to another client size.
import struct

QUADRANTS = (0xE02010, 0x10C040, 0x2040F0, 0xF0E030)  # top left, top right, bottom left, right


def quadrant(x, y, width, height):
    return QUADRANTS[(2 if y >= height // 2 else 0) + (1 if x >= width // 2 else 0)]


def coordinates(x, y):
    """A colour that names its pixel, for frames up to 4096 x 4096."""
    return (x << 12) | y


def write_bmp(name, width, height, colour):
    """A 24-bit bottom-up BMP whose pixel (x, y) is colour(x, y)."""
    pad = (4 - (width * 3) % 4) % 4
    rows = []
    for y in range(height - 1, -1, -1):
        row = []
        for x in range(width):
            c = colour(x, y)
            row.append(struct.pack("BBB", c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF))
        rows.append("".join(row) + "\x00" * pad)
    pixels = "".join(rows)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    head = struct.pack("<2sIHHI", "BM", 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    f = open(name, "wb")
    f.write(head + info + pixels)
    f.close()


def write_quadrant_bmp(name, width, height):
    write_bmp(name, width, height, lambda x, y: quadrant(x, y, width, height))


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
