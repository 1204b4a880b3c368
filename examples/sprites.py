# Sprites: animation frames from a colour-keyed sprite sheet, at their own size and scaled.
#
# sprites.png holds 8 frames of 32 x 32 per row (a coin, the blob, a sparkle) on the key
# colour 0x00FF00FF, which "shader2d" never draws. critters.bmp holds 4 bat frames of 32 x 24.
#
# Run it from build/examples/run, under Python 2 or Python 3 (names resolve against the
# folder above), or from build/examples with the Python 3 module (names resolve there):
#   ../../plexo sprites.py      ../../plexo3 sprites.py      PYTHONPATH=../python python3 sprites.py
# --frames N ends it after N frames; Esc ends it any time.
import math
import sys

import plexo

WM_KEYDOWN, VK_ESCAPE = 0x100, 0x1B
limit = int(sys.argv[sys.argv.index("--frames") + 1]) if "--frames" in sys.argv else 0

plexo.init_plexo(1, 320, 240, [], "Plexo sprites")
plexo.tx_load(1, "sprites.png", 1)    # texture id, file, masked (1: colour-keyed)
plexo.tx_load(2, "critters.bmp", 1)   # a masked BMP gets a lossless copy in cache/
plexo.fnt_init(0, "fonts/sans12.fnt")
sh2d = plexo.getshader("shader2d")    # colour-keyed copy

frame = 0
running = True
while running:
    for message, wparam, lparam in plexo.getevents():
        if message == WM_KEYDOWN and wparam == VK_ESCAPE:
            running = False
    plexo.scn_clear(0x182840)
    f = frame % 8
    for i in range(5):                # five coins, each a frame ahead of the last
        x, y = 20 + 60 * i, 30
        g = (f + i) % 8
        # target corners x1, y1, x2, y2, then the texels at those corners u1, v1, u2, v2
        plexo.draw_sprite(1, x, y, x + 32, y + 32, 32 * g, 0, 32 * g + 32, 32, sh2d)
    # The blob at twice its size: a 64 x 64 rectangle from 32 x 32 texels.
    plexo.draw_sprite(1, 40, 100, 104, 164, 32 * f, 32, 32 * f + 32, 64, sh2d)
    b = frame % 4
    x = int(160 + 100 * math.sin(frame * 0.1))
    plexo.draw_sprite(2, x, 120, x + 32, 144, 32 * b, 0, 32 * b + 32, 24, sh2d)
    plexo.fnt_textout(0, 10, 215, 0xFFFFFF, 0, "frame %d - Esc ends" % frame)
    plexo.flipbuffer(0)
    frame += 1
    if limit and frame >= limit:
        break
print("sprites: %d frames" % frame)
