# W3: 20,000 colour-keyed 32 x 32 sprites from a script loop, draw_sprite with "shader2d".
import os
import sys
sys.path.insert(0, os.getcwd())
import plexo
import bench_common as bc
import plexo_bench as pb

pb.start()
sprites = bc.w3_sprites()
sh = pb.shader("shader2d")


def prepare():
    plexo.scn_clear(bc.BACK_COLOUR)


def work():
    sprite = plexo.draw_sprite
    for x, y, u, v in sprites:
        sprite(0, x, y, x + 32, y + 32, u, v, u + 32, v + 32, sh)


pb.run(len(sprites), work, prepare)
