# bench_common.py
# What every benchmark program shares, in Python 2 and 3 alike (Plexo's workload scripts run
# in the engine's Python 2.7, the pygame peers and the harness in Python 3): the frame size,
# the seeded generator, the texture and background formulas and the per-workload positions.
#
# !!! bench_common.h holds the same definitions for the C peers and drivers; a change here
# must be made there too. Every program prints the CRC of its texture, and the harness
# refuses a run whose texture differs. !!!
import zlib

FRAME_W = 640
FRAME_H = 480
TEX_SIZE = 512
KEY = 0x00FF00FF          # the 2D colour key, compared as a whole word
CLEAR_COLOUR = 0x00336699  # W1
BACK_COLOUR = 0x00202830   # what W2..W5 and W7 clear to before drawing
TEXT_COLOUR = 0x00FFFFFF
FONT_PATH = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
FONT_PX = 16

# Items per batch; a batch is what one timed loop does before the frame is checked.
BATCH = {
    "W1": 1000,    # frames cleared
    "W2": 200,     # 512 x 480 keyed copies
    "W3": 20000,   # 32 x 32 sprites
    "W4": 20000,   # rotated 64 x 64 quads
    "W5": 2000,    # lines of 40 characters
    "W6": 100,     # typical frames
    "W7": 5000,    # depth-buffered triangles
    "W8": 100,     # presented frames
}
W2_X = 64          # the 512 x 480 copy lands at (64, 0)
W5_LINE = 40
W6_SPRITES = 200
W6_LINES = 20
W6_WINDOWS = ((60, 60), (380, 260))  # top-left corners of the two 160 x 120 panels
# The typical frame also runs at larger frames (the scene scaled) and presented to a window
# 1.5 x the frame's size.
W6_SIZES = ((640, 480), (1280, 720), (1920, 1080))
QUAD_ANGLE_DEG = 30.0
QUAD_SIDE = 64
TRI_SIDE = 40
TEXT_ALPHABET = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,;:!?"


class Lcg(object):
    """32-bit linear congruential generator (Numerical Recipes constants); below(n) takes
    the high bits of state * n, so every language gets the same numbers without modulo bias
    from the weak low bits."""

    def __init__(self, seed):
        self.state = seed & 0xFFFFFFFF

    def next(self):
        self.state = (self.state * 1664525 + 1013904223) & 0xFFFFFFFF
        return self.state

    def below(self, n):
        return (self.next() * n) >> 32


def texel_is_key(x, y):
    """A quarter of the texels, scattered by a hash of the position, are the key."""
    h = (x * 0x9E3779B1 + y * 0x85EBCA77) & 0xFFFFFFFF
    h ^= h >> 15
    h = (h * 0x2C1B3C6D) & 0xFFFFFFFF
    h ^= h >> 12
    return (h >> 30) == 0


def texel(x, y):
    """The 512 x 512 texture: scattered key texels, the rest a gradient with a darker
    8-texel grid so that the mapping shows in the saved frames."""
    if texel_is_key(x, y):
        return KEY
    r = (x * 255) // 511
    g = (y * 255) // 511
    b = (((x ^ y) >> 1) & 0x7F) + 0x40
    if (x & 7) == 0 or (y & 7) == 0:
        r >>= 1
        g >>= 1
        b >>= 1
    return (r << 16) | (g << 8) | b


def background(x, y):
    """The 640 x 480 background of W6 and W8."""
    r = (x >> 2) & 0xFF
    g = (y >> 1) & 0xFF
    b = 0x60 + (((x + y) >> 4) & 0x3F)
    return (r << 16) | (g << 8) | b


def image_bytes(fn, w, h):
    """w x h pixels of fn as little-endian 32-bit words 0x00RRGGBB (bytes B, G, R, 0)."""
    out = bytearray(w * h * 4)
    i = 0
    for y in range(h):
        for x in range(w):
            p = fn(x, y)
            out[i] = p & 0xFF
            out[i + 1] = (p >> 8) & 0xFF
            out[i + 2] = (p >> 16) & 0xFF
            i += 4
    return out


def texture_bytes():
    return image_bytes(texel, TEX_SIZE, TEX_SIZE)


def background_bytes(w=FRAME_W, h=FRAME_H):
    return image_bytes(background, w, h)


def crc(data):
    return zlib.crc32(bytes(data)) & 0xFFFFFFFF


# Positions. Each workload has its own seed, and draws numbers in the order written here.

def sprites(seed, count, fw=FRAME_W, fh=FRAME_H):
    """(x, y, u, v) of 32 x 32 sprites: inside the frame, from one of the 256 texture tiles."""
    g = Lcg(seed)
    out = []
    for _ in range(count):
        x = g.below(fw - 32 + 1)
        y = g.below(fh - 32 + 1)
        u = g.below(TEX_SIZE // 32) * 32
        v = g.below(TEX_SIZE // 32) * 32
        out.append((x, y, u, v))
    return out


def w3_sprites():
    return sprites(3, BATCH["W3"])


def w6_sprites():
    return sprites(6, W6_SPRITES)


def w4_quads():
    """Rotated quads: four (x, y, u, v) corners each, x and y floats, u and v whole texels.
    The centre is a whole pixel, so that every corner lies inside the frame."""
    import math
    a = math.radians(QUAD_ANGLE_DEG)
    c = math.cos(a)
    s = math.sin(a)
    h = QUAD_SIDE // 2
    g = Lcg(4)
    out = []
    corners = ((-h, -h), (h, -h), (h, h), (-h, h))
    for _ in range(BATCH["W4"]):
        cx = 46 + g.below(FRAME_W - 92 + 1)
        cy = 46 + g.below(FRAME_H - 92 + 1)
        u0 = g.below(TEX_SIZE // QUAD_SIDE) * QUAD_SIDE
        v0 = g.below(TEX_SIZE // QUAD_SIDE) * QUAD_SIDE
        quad = []
        for dx, dy in corners:
            quad.append((cx + (dx * c - dy * s), cy + (dx * s + dy * c), u0 + dx + h, v0 + dy + h))
        out.append(quad)
    return out


def w7_triangles():
    """Triangles of about 40 x 40 pixels: ((x, y, u, v) * 3, depth). Depth 1..1000, smaller
    is nearer; each triangle is flat in depth so that every rasteriser agrees on which wins."""
    g = Lcg(7)
    out = []
    n = TRI_SIDE
    for _ in range(BATCH["W7"]):
        x = g.below(FRAME_W - n - 8)
        y = g.below(FRAME_H - n - 8)
        j1 = g.below(9)
        j2 = g.below(9)
        u = g.below(TEX_SIZE - n - 8)
        v = g.below(TEX_SIZE - n - 8)
        z = 1 + g.below(1000)
        out.append((((x, y, u, v), (x + n, y + j1, u + n, v + j1), (x + j2, y + n, u + j2, v + n)), z))
    return out


def text_lines(seed, count, fw=FRAME_W, fh=FRAME_H):
    """(x, y, text) of lines of W5_LINE characters."""
    g = Lcg(seed)
    out = []
    for _ in range(count):
        x = g.below(fw - 360)
        y = g.below(fh - 20)
        t = "".join(TEXT_ALPHABET[g.below(len(TEXT_ALPHABET))] for _ in range(W5_LINE))
        out.append((x, y, t))
    return out


def w5_lines():
    return text_lines(5, BATCH["W5"])


def w6_lines():
    return text_lines(60, W6_LINES)


class W6Scene(object):
    """The typical frame at a frame of fw x fh pixels: the 640 x 480 scene scaled. Sprites
    and text lines keep their size and grow in number with the area; the two panels grow
    with the frame's sides (in whole 8-pixel cells) and keep their relative places.
    frames is the batch: fewer frames for larger ones, so that a batch takes about as long."""

    def __init__(self, fw=FRAME_W, fh=FRAME_H):
        self.w, self.h = fw, fh
        area = float(fw * fh) / (FRAME_W * FRAME_H)
        self.sprites = sprites(6, int(round(W6_SPRITES * area)), fw, fh)
        self.lines = text_lines(60, int(round(W6_LINES * area)), fw, fh)
        cells_w = (160 * fw // FRAME_W - 8) // 8
        cells_h = (120 * fh // FRAME_H - 8) // 8
        # (x, y, cells across, cells down); a panel covers (8w + 8) x (8h + 8) pixels
        self.windows = [(x * fw // FRAME_W, y * fh // FRAME_H, cells_w, cells_h) for x, y in W6_WINDOWS]
        self.frames = max(10, int(round(BATCH["W6"] / area)))


def parse_size(text):
    """"1280x720" -> (1280, 720); the 640 x 480 frame when text is empty."""
    if not text:
        return FRAME_W, FRAME_H
    w, h = text.lower().split("x")
    return int(w), int(h)


def parse_args(argv):
    """key=value arguments, as every benchmark program takes them."""
    out = {}
    for a in argv:
        if "=" in a:
            k, v = a.split("=", 1)
            out[k] = v
    return out


def batch_count(warmup_seconds, budget, args=None):
    """Timed batches after the warm-up: enough to fill the budget, at least 3, at most 15;
    exactly batches=N when the arguments say so (the instruction counts under callgrind)."""
    if args and "batches" in args:
        return int(args["batches"])
    if warmup_seconds <= 0:
        return 15
    n = int(budget / warmup_seconds + 0.5)
    return max(3, min(15, n))
