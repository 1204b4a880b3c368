# Framed windows: panels from the skins of window.bmp (texture 15), with paragraphs that
# fnt_parout breaks at spaces and fnt_parsize measures.
#
# draw_window(skin, x, y, w, h) covers (8 * w + 8) x (8 * h + 8) pixels: w and h count
# 8-pixel cells. It blurs what is behind the panel, then lays the skin's cells over it.
#
# Run it from build/examples/run, under Python 2 or Python 3 (names resolve against the
# folder above), or from build/examples with the Python 3 module (names resolve there):
#   ../../plexo windows.py      ../../plexo3 windows.py      PYTHONPATH=../python python3 windows.py
# --frames N ends it after N frames; Esc ends it any time.
import sys

import plexo

WM_KEYDOWN, VK_ESCAPE = 0x100, 0x1B
limit = int(sys.argv[sys.argv.index("--frames") + 1]) if "--frames" in sys.argv else 0

plexo.tx_load(15, "window.bmp", 1)   # the skin is colour-keyed: a lossless cache copy
plexo.init_plexo(1, 320, 240, [], "Plexo windows")   # loads window.bmp into texture 15
plexo.scn_background("background.jpg")
plexo.fnt_init(0, "fonts/sans12.fnt")

TEXT = ("Plexo breaks a paragraph at spaces so that no line reaches the width you give. "
        "A newline starts a new line.\nThis one, for instance.")
WIDTH = 180
w, h = plexo.fnt_parsize(0, WIDTH, TEXT)     # [width, height] the paragraph takes
cells_w, cells_h = (w + 16) // 8, (h + 16) // 8

frame = 0
running = True
while running:
    for message, wparam, lparam in plexo.getevents():
        if message == WM_KEYDOWN and wparam == VK_ESCAPE:
            running = False
    plexo.scn_reset(1)                        # the background image
    plexo.draw_window(0, 10, 10, cells_w, cells_h)
    plexo.fnt_parout(0, WIDTH, 18, 18, 0xFFFFFF, 0, TEXT)
    for skin in range(4):                     # the four skins side by side
        plexo.draw_window(skin, 10 + 76 * skin, 180, 8, 5)
        plexo.fnt_textout(0, 22 + 76 * skin, 200, 0xFFFFFF, 0, "skin %d" % skin)
    plexo.flipbuffer(0)
    frame += 1
    if limit and frame >= limit:
        break
print("windows: %d frames, paragraph %d x %d" % (frame, w, h))
