# An external routine library: shaderlib/shaders.c, built as "shader.dll" beside this
# script (see docs/shader-library.md), adds two routines. init_plexo's fourth argument names
# the routines to take from it; they get the indices after the 14 built-in ones, and
# getshader finds them by name in any letter case.
#
# Run it from build/examples/run, under Python 2 or Python 3 (names resolve against the
# folder above), or from build/examples with the Python 3 module (names resolve there):
#   ../../plexo shaderlib.py      ../../plexo3 shaderlib.py      PYTHONPATH=../python python3 shaderlib.py
# --frames N ends it after N frames; Esc ends it any time.
import sys

import plexo

WM_KEYDOWN, VK_ESCAPE = 0x100, 0x1B
limit = int(sys.argv[sys.argv.index("--frames") + 1]) if "--frames" in sys.argv else 0

plexo.init_plexo(1, 320, 240, ["ShaderInvert", "shaderplasma"], "Plexo shader library")
plexo.tx_load(3, "tiles.bmp", 0)
plexo.fnt_init(0, "fonts/sans16.fnt")
invert = plexo.getshader("shaderinvert")
plasma = plexo.getshader("ShaderPlasma")
print("ShaderInvert is shader %d, shaderplasma is shader %d" % (invert, plasma))
if invert == 0:
    print("no shader.dll here: build it first (see docs/shader-library.md)")

frame = 0
running = True
while running:
    for message, wparam, lparam in plexo.getevents():
        if message == WM_KEYDOWN and wparam == VK_ESCAPE:
            running = False
    plexo.scn_clear(0x000000)
    plexo.setvary(0, frame)                         # the plasma's phase: slot 0 is free
    plexo.draw_poly(3, [0, 0, 0, 0, 320, 0, 255, 0, 320, 240, 255, 191, 0, 240, 0, 191], plasma)
    plexo.fnt_textout(0, 20, 20, 0xFFFFFF, 0, "External routines")
    x = 40 + (frame * 4) % 200
    plexo.draw_sprite(3, x, 80, x + 80, 160, 0, 0, 80, 80, invert)   # inverts what is below
    plexo.flipbuffer(0)
    frame += 1
    if limit and frame >= limit:
        break
print("shaderlib: %d frames" % frame)
