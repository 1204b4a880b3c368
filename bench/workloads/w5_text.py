# W5: 2,000 lines of 40 characters in a 16-pixel font, fnt_textout.
import os
import sys
sys.path.insert(0, os.getcwd())
import plexo
import bench_common as bc
import plexo_bench as pb

pb.start()
plexo.fnt_init(0, "bench16.fnt")
lines = bc.w5_lines()
colour = bc.TEXT_COLOUR


def prepare():
    plexo.scn_clear(bc.BACK_COLOUR)


def work():
    out = plexo.fnt_textout
    for x, y, text in lines:
        out(0, x, y, colour, 0, text)


pb.run(len(lines) * bc.W5_LINE, work, prepare)
