# The scene methods as the window shows them: scn_clear, scn_reset with and without a
# background, backgrounds larger and smaller than the frame, scn_setclip clamped to the
# frame, and copy_buffer's results and refusals.
from __future__ import print_function
import os, sys
sys.path.insert(0, os.getcwd())
import plexo
from plexo_testlib import *

W, H = 160, 120
TITLE = "core scene"


def big(x, y):
    return ((x * 3) & 0xFF) << 16 | ((y * 5) & 0xFF) << 8 | ((x ^ y) & 0xFF)


def small(x, y):
    return 0x800000 | y << 8 | x


def solid(c):
    return [[c] * W for y in range(H)]


def picture(f, dx=0, dy=0):
    return [[f(x + dx, y + dy) for x in range(W)] for y in range(H)]


write("big.png", png(320, 240, big))
write("small.bmp", bmp(80, 60, small))
plexo.init_plexo(1, W, H, [], TITLE)
sh2d = plexo.getshader("shader2d")
frame = lambda: screenshot(TITLE)

# scn_clear fills every pixel whatever the clip; the top byte does not reach the screen.
assert plexo.scn_clear(0x000000FF) == 1
assert frame() == solid(0x0000FF)
assert plexo.scn_setclip(10, 10, 20, 20) == 1
plexo.scn_clear(0xFF123456 - (1 << 32))
assert frame() == solid(0x123456)

# Without a background, scn_reset changes no pixel, with or without clearing.
plexo.scn_setclip(0, 0, W, H)
plexo.tx_load(3, "big.png", 0)
plexo.scn_clear(0)
plexo.draw_sprite(3, 0, 0, W // 2, H, 0, 0, W // 2, H, sh2d)
drawn = frame()
assert drawn != solid(0)
assert plexo.scn_reset(0) == 1 and frame() == drawn
assert plexo.scn_reset(1) == 1 and frame() == drawn

# A background larger than the frame is cut; it shows at the next scn_reset(1) only.
assert plexo.scn_background("big.png") == 1
assert frame() == drawn
plexo.scn_reset(0)
assert frame() == drawn
plexo.scn_reset(1)
assert frame() == picture(big), "the background's top-left part"
# A smaller one fills the corner; the rest keeps what the background block held.
plexo.scn_background("small.bmp")
plexo.scn_clear(0)
plexo.scn_reset(1)
assert frame() == [[small(x, y) if x < 80 and y < 60 else big(x, y) for x in range(W)] for y in range(H)]

# scn_setclip is clamped to the frame: a sprite larger than the frame fills all of it.
plexo.scn_clear(0)
plexo.scn_setclip(-10, -10, 10000, 10000)
plexo.draw_sprite(3, -20, -20, W + 20, H + 20, 0, 0, W + 40, H + 40, sh2d)
assert frame() == picture(big, 20, 20)
# Inside a clip rectangle only; scn_clear still fills everything.
plexo.scn_setclip(40, 30, 100, 90)
plexo.scn_clear(0)
plexo.draw_sprite(3, -20, -20, W + 20, H + 20, 0, 0, W + 40, H + 40, sh2d)
assert frame() == [[big(x + 20, y + 20) if 40 <= x < 100 and 30 <= y < 90 else 0 for x in range(W)]
                   for y in range(H)]
# A clip of zero width draws nothing.
plexo.scn_setclip(100, 50, 100, 200)
plexo.scn_clear(0)
plexo.draw_sprite(3, -20, -20, W + 20, H + 20, 0, 0, W + 40, H + 40, sh2d)
assert frame() == solid(0)

# copy_buffer answers a long 1 and leaves the frame as it is; slots 4..7 are empty but
# valid, anything else is refused.
plexo.scn_setclip(0, 0, W, H)
plexo.draw_sprite(3, 0, 0, W, H, 0, 0, W, H, sh2d)
before = frame()
r = plexo.copy_buffer(2)
assert r == 1 and type(r) is LONG, repr(r)
assert plexo.copy_buffer(5, 99) == 1
assert frame() == before
for b in (8, -1):
    expect(ValueError, "copy_buffer: b must be in 0..7, got %d" % b, plexo.copy_buffer, b)
assert plexo.scn_resetframe() == 1
print("ok")
