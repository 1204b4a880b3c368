# Input and the event list: getevents returns what happened since the last call as a list
# of [message, wparam, lparam], oldest first. Mouse positions are in frame pixels, whatever
# the zoom (Ctrl+1, Ctrl+2, Ctrl+3).
#
# Messages and virtual-key codes are Windows' numbers:
#   0x100 WM_KEYDOWN  wparam = virtual key, lparam = key data   0x101 WM_KEYUP
#   0x102 WM_CHAR     wparam = the character's byte
#   0x200 WM_MOUSEMOVE, 0x201 WM_LBUTTONDOWN, 0x204 WM_RBUTTONDOWN: wparam = x, lparam = y
#   0x202 WM_LBUTTONUP, 0x205 WM_RBUTTONUP: lparam = x | y << 16 in window pixels
#   keys: 0x1B Esc, 0x20 Space, 0x0D Enter, 0x25..0x28 left, up, right, down,
#         0x30..0x39 digits, 0x41..0x5A letters, 0x70.. F1..
#
# Run it from build/examples/run, under Python 2 or Python 3 (names resolve against the
# folder above), or from build/examples with the Python 3 module (names resolve there):
#   ../../plexo input.py      ../../plexo3 input.py      PYTHONPATH=../python python3 input.py
# --frames N ends it after N frames; Esc ends it any time.
import sys

import plexo

NAMES = {1: "WM_CREATE", 0x100: "WM_KEYDOWN", 0x101: "WM_KEYUP", 0x102: "WM_CHAR",
         0x200: "WM_MOUSEMOVE", 0x201: "WM_LBUTTONDOWN", 0x202: "WM_LBUTTONUP",
         0x204: "WM_RBUTTONDOWN", 0x205: "WM_RBUTTONUP"}
WM_KEYDOWN, WM_MOUSEMOVE, WM_LBUTTONDOWN, VK_ESCAPE = 0x100, 0x200, 0x201, 0x1B
limit = int(sys.argv[sys.argv.index("--frames") + 1]) if "--frames" in sys.argv else 0

plexo.init_plexo(1, 320, 240, [], "Plexo input")
plexo.fnt_init(0, "fonts/mono12.fnt")
plexo.tx_load(1, "sprites.png", 1)
sh2d = plexo.getshader("shader2d")

recent = []
mouse = (160, 120)
clicks = []
frame = 0
running = True
while running:
    for event in plexo.getevents():
        message, wparam, lparam = event
        name = NAMES.get(message, "0x%04x" % message)
        print("%s %s" % (name, event))
        recent = (recent + ["%-14s %6d %10d" % (name, wparam, lparam)])[-12:]
        if message == WM_KEYDOWN and wparam == VK_ESCAPE:
            running = False
        elif message == WM_MOUSEMOVE:
            mouse = (wparam, lparam)
        elif message == WM_LBUTTONDOWN:
            clicks = (clicks + [(wparam, lparam)])[-5:]
    plexo.scn_clear(0x101820)
    for i, line in enumerate(recent):
        plexo.fnt_textout(0, 6, 6 + 15 * i, 0xC0FFC0, 0, line)
    for x, y in clicks:                 # a coin where you clicked
        plexo.draw_sprite(1, x - 16, y - 16, x + 16, y + 16, 0, 0, 32, 32, sh2d)
    x, y = mouse                        # the blob follows the mouse
    plexo.draw_sprite(1, x - 16, y - 16, x + 16, y + 16, 0, 32, 32, 64, sh2d)
    plexo.flipbuffer(0)
    frame += 1
    if limit and frame >= limit:
        break
print("input: %d frames" % frame)
