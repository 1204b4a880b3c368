# Hello: open a window, load a font, write text every frame, end with Esc.
#
# Run it from build/examples/run, under Python 2 or Python 3 (names resolve against the
# folder above), or from build/examples with the Python 3 module (names resolve there):
#   ../../plexo hello.py      ../../plexo3 hello.py      PYTHONPATH=../python python3 hello.py
# --frames N ends it after N frames; Esc ends it any time.
import sys

import plexo

WM_KEYDOWN, VK_ESCAPE = 0x100, 0x1B
limit = int(sys.argv[sys.argv.index("--frames") + 1]) if "--frames" in sys.argv else 0

plexo.init_plexo(1, 320, 240, [], "Hello, Plexo")   # full, width, height, library routines, title
plexo.fnt_init(0, "fonts/sans16.fnt")                # font slot 0
plexo.fnt_init(1, "fonts/sans12.fnt")

frame = 0
running = True
while running:
    for message, wparam, lparam in plexo.getevents():
        if message == WM_KEYDOWN and wparam == VK_ESCAPE:
            running = False
    plexo.scn_clear(0x203050)                        # colours are 0x00RRGGBB
    plexo.fnt_textout(0, 20, 20, 0xFFFFFF, 0, "Hello, Plexo!")
    width, height = plexo.fnt_textsize(0, "Hello, Plexo!")
    plexo.fnt_textout(1, 20, 20 + height + 6, 0xFFE080, 0, "That line is %d x %d pixels." % (width, height))
    plexo.fnt_textout(1, 20, 200, 0x90F0FF, 0, "frame %d - Esc ends" % frame)
    plexo.flipbuffer(0)                              # show the frame and wait for the next one
    frame += 1
    if limit and frame >= limit:
        break
print("hello: %d frames" % frame)
