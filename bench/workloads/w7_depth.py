# W7: 5,000 depth-buffered textured triangles of about 40 x 40 pixels, draw_poly with
# "shadernormal" over spare buffer 0 designated as the depth buffer (design.md, section 3).
#
# draw_poly fills vertex word 2 with 0 and puts u, v in words 3 and 4, while "shadernormal"
# reads its depth from word 2 and u, v (in sixteenths) from words 4 and 5: from a script every
# triangle has depth 0 (the first one drawn at a pixel wins) and samples texture row 0. The
# per-pixel work, a depth test then a texel fetch and two writes for a pixel that passes, is
# the routine's own; bench_draw's W7 draws the same triangles with real depth and texture
# coordinates through draw from C++.
import os
import sys
sys.path.insert(0, os.getcwd())
import plexo
import bench_common as bc
import plexo_bench as pb

FAR = 0x7FFFFFFF
DEPTH = 2  # designation of spare buffer 0

pb.start()
tris = [[n for corner in t for n in corner] for t, _ in bc.w7_triangles()]
sh = pb.shader("shadernormal")
plexo.setvary(2, DEPTH)


def prepare():
    plexo.scn_clear(FAR)
    plexo.copy_buffer(0)  # spare buffer 0 := all far
    plexo.scn_clear(bc.BACK_COLOUR)


def work():
    poly = plexo.draw_poly
    for t in tris:
        poly(0, t, sh)


pb.run(len(tris), work, prepare)
