# 3D routines over a depth buffer: the routines "shadernormal", "shaderlaut",
# "shaderrumput", "shaderkristal" and "shaderflat" test every pixel against the depth
# buffer that vary slot 2 designates, and draw it only when it is nearer.
#
# The engine gives scripts no buffer of their own; the spare buffers of copy_buffer serve.
# setvary(2, 2) makes spare buffer 0 the depth buffer (designation 2); filling it with
# 0x7FFFFFFF, the farthest depth, is a scn_clear followed by copy_buffer(0).
#
# These routines read the depth from vertex word 2 and the texel column, in sixteenths of
# a texel, from word 4 (texel row 0). draw_poly sets word 2 to 0 and word 4 to the v you
# give, so every pixel drawn gets depth 0 and holds against whatever comes after it in the
# frame: draw nearest first.
#
# Run it from build/examples/run, under Python 2 or Python 3 (names resolve against the
# folder above), or from build/examples with the Python 3 module (names resolve there):
#   ../../plexo depth3d.py      ../../plexo3 depth3d.py      PYTHONPATH=../python python3 depth3d.py
# --frames N ends it after N frames; Esc ends it any time.
import sys

import plexo

WM_KEYDOWN, VK_ESCAPE = 0x100, 0x1B
limit = int(sys.argv[sys.argv.index("--frames") + 1]) if "--frames" in sys.argv else 0

plexo.init_plexo(1, 320, 240, [], "Plexo depth")
plexo.tx_load(4, "shades.png", 0)   # eight colour ramps of 64 texels in every row
plexo.fnt_init(0, "fonts/sans12.fnt")
plexo.setvary(2, 2)                 # vary slot 2 (depth buffer) := spare buffer 0
plexo.setvary(4, 3)                 # vary slot 4 (accumulation, for shaderkristal) := spare 1

ROUTINES = ["shadernormal", "shaderlaut", "shaderrumput", "shaderkristal", "shaderflat"]
index = dict((name, plexo.getshader(name)) for name in ROUTINES)
for name in ROUTINES:
    print("%s is shader %d" % (name, index[name]))


def square(x, y, size, ramp, sh):
    """A square whose colour runs along ramp `ramp` of shades.png from left to right."""
    c0, c1 = 16 * (64 * ramp + 8), 16 * (64 * ramp + 56)   # columns in sixteenths
    plexo.draw_poly(4, [x, y, 0, c0, x + size, y, 0, c1, x + size, y + size, 0, c1, x, y + size, 0, c0], sh)


frame = 0
running = True
while running:
    for message, wparam, lparam in plexo.getevents():
        if message == WM_KEYDOWN and wparam == VK_ESCAPE:
            running = False
    plexo.scn_clear(0x7FFFFFFF)     # every depth far ...
    plexo.copy_buffer(0)            # ... copied into spare buffer 0, the depth buffer
    plexo.scn_clear(0x202020)       # then the picture itself
    # Three squares, nearest first; each later one shows only where the earlier are not.
    d = frame % 40
    square(30 + d, 30, 60, 0, index["shadernormal"])
    square(60, 50 + d // 2, 60, 3, index["shadernormal"])
    square(90 - d // 2, 40, 60, 5, index["shadernormal"])
    # Each routine over a grey stripe.
    plexo.scn_setclip(0, 150, 320, 240)
    plexo.draw_sprite(4, 0, 150, 320, 200, 7 * 64 + 30, 0, 7 * 64 + 30, 8, plexo.getshader("shader2d"))
    plexo.scn_setclip(0, 0, 320, 240)
    for i, name in enumerate(ROUTINES):
        if name == "shaderflat":
            plexo.setvary(11, 0x40C0FF)   # its colour; text output overwrites slot 11
        square(8 + 62 * i, 160, 40, i + 1, index[name])
        plexo.fnt_textout(0, 8 + 62 * i, 205, 0xFFFFFF, 0, name[6:])
    plexo.flipbuffer(0)
    frame += 1
    if limit and frame >= limit:
        break
print("depth3d: %d frames" % frame)
