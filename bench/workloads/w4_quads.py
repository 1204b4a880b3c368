# W4: 20,000 quads of 64 x 64 texels rotated 30 degrees, affine, colour-keyed: draw_poly
# with "shader2d".
import os
import sys
sys.path.insert(0, os.getcwd())
import plexo
import bench_common as bc
import plexo_bench as pb

pb.start()
quads = [[n for corner in q for n in corner] for q in bc.w4_quads()]
sh = pb.shader("shader2d")


def prepare():
    plexo.scn_clear(bc.BACK_COLOUR)


def work():
    poly = plexo.draw_poly
    for q in quads:
        poly(0, q, sh)


pb.run(len(quads), work, prepare)
