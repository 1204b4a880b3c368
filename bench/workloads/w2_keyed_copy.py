# W2: one big colour-keyed copy, 512 x 480 at one texel per pixel, draw_sprite with "shader2d".
import os
import sys
sys.path.insert(0, os.getcwd())
import plexo
import bench_common as bc
import plexo_bench as pb

pb.start()
copies = bc.BATCH["W2"]
sh = pb.shader("shader2d")
x, w, h = bc.W2_X, bc.TEX_SIZE, bc.FRAME_H


def prepare():
    plexo.scn_clear(bc.BACK_COLOUR)


def work():
    sprite = plexo.draw_sprite
    for _ in range(copies):
        sprite(0, x, 0, x + w, h, 0, 0, w, h, sh)


pb.run(copies * w * h, work, prepare)
