# W6: a typical frame through the script methods, no present: background copy, 200 sprites,
# two framed windows of 160 x 120, 20 text lines.
import os
import sys
sys.path.insert(0, os.getcwd())
import plexo
import bench_common as bc
import plexo_bench as pb

pb.start()
plexo.fnt_init(0, "bench16.fnt")
plexo.scn_background("bg.png")
sprites = bc.w6_sprites()
lines = bc.w6_lines()
frames = bc.BATCH["W6"]
sh = pb.shader("shader2d")
colour = bc.TEXT_COLOUR
cells_w, cells_h = (160 - 8) // 8, (120 - 8) // 8  # a panel covers (8w + 8) x (8h + 8) pixels


def work():
    reset = plexo.scn_reset
    sprite = plexo.draw_sprite
    window = plexo.draw_window
    out = plexo.fnt_textout
    for _ in xrange(frames):
        reset(1)
        for x, y, u, v in sprites:
            sprite(0, x, y, x + 32, y + 32, u, v, u + 32, v + 32, sh)
        for x, y in bc.W6_WINDOWS:
            window(0, x, y, cells_w, cells_h)
        for x, y, text in lines:
            out(0, x, y, colour, 0, text)


pb.run(frames, work)
