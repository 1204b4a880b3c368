# W6: a typical frame through the script methods: background copy, 200 sprites, two framed
# windows of 160 x 120, 20 text lines; no present. size=WxH scales the scene to a larger
# frame (bench_common.W6Scene); present=1 ends every frame with flipbuffer into a window
# 1.5 x the frame's size (the harness sets PLEXO_RATE=1000 so that pacing stays out of it).
import os
import sys
sys.path.insert(0, os.getcwd())
import plexo
import bench_common as bc
import plexo_bench as pb

scene = bc.W6Scene(*bc.parse_size(pb.ARGS.get("size", "")))
present = pb.ARGS.get("present", "0") == "1"
pb.start(scene.w, scene.h)
plexo.fnt_init(0, "bench16.fnt")
plexo.scn_background("bg.png" if (scene.w, scene.h) == (bc.FRAME_W, bc.FRAME_H)
                     else "bg_%dx%d.png" % (scene.w, scene.h))
if present:
    pb.zoom()
sprites = scene.sprites
lines = scene.lines
windows = scene.windows
frames = scene.frames
sh = pb.shader("shader2d")
colour = bc.TEXT_COLOUR


def work():
    reset = plexo.scn_reset
    sprite = plexo.draw_sprite
    window = plexo.draw_window
    out = plexo.fnt_textout
    flip = plexo.flipbuffer
    for _ in range(frames):
        reset(1)
        for x, y, u, v in sprites:
            sprite(0, x, y, x + 32, y + 32, u, v, u + 32, v + 32, sh)
        for x, y, cw, ch in windows:
            window(0, x, y, cw, ch)
        for x, y, text in lines:
            out(0, x, y, colour, 0, text)
        if present:
            flip(0)


pb.run(frames, work)
