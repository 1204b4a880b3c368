# W1: clear the frame from a script, scn_clear per frame, no present.
import os
import sys
sys.path.insert(0, os.getcwd())
import plexo
import bench_common as bc
import plexo_bench as pb

pb.start()
frames = bc.BATCH["W1"]


def work():
    clear = plexo.scn_clear
    colour = bc.CLEAR_COLOUR
    for _ in range(frames):
        clear(colour)


pb.run(frames, work)
