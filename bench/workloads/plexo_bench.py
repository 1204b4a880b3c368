# plexo_bench.py
# Plexo's side of the benchmark workloads (run by plexo and by plexo3): set-up, the
# frame probe and the batch loop. The harness lays out the working directory with the
# texture, background, window skin, font, the probe library "shader.dll" and these scripts.
#
# Output lines as in bench/peers/bench_common.h; the probe routines print the "crc",
# "texture" and "frame" lines themselves.
import sys
import time

import plexo
import bench_common as bc

ARGS = bc.parse_args(sys.argv[1:])
BUDGET = float(ARGS.get("budget", "1.0"))
PROBES = ["bench_crc", "bench_dump", "bench_texcrc", "bench_zoom"]
_probe = {}


def start(w=bc.FRAME_W, h=bc.FRAME_H):
    """Window, scene and shaders; texture 0 from the benchmark texture, its CRC printed."""
    plexo.init_plexo(0, w, h, PROBES, "Plexo bench")
    for name in PROBES:
        _probe[name] = plexo.getshader(name)
        if _probe[name] < 14:
            raise RuntimeError("probe routine %s not registered: is shader.dll beside the script?" % name)
    plexo.tx_load(0, "tex.png", 1)
    probe("bench_texcrc")


def probe(name):
    """Runs one probe routine over a 1 x 1 sprite at the frame's corner (it draws nothing)."""
    sys.stdout.flush()
    plexo.draw_sprite(0, 0, 0, 1, 1, 0, 0, 1, 1, _probe[name])


def zoom():
    """Makes the window 1.5 x the frame's size, as "Zoom C" does on a large enough screen;
    flipbuffer stretches every presented frame to it."""
    probe("bench_zoom")
    plexo.flipbuffer(0)


def shader(name):
    return plexo.getshader(name)


def run(items, work, prepare=None):
    """Batch 0 is the warm-up; then enough batches to fill the budget. Each batch is timed
    alone, then the frame's CRC is printed; the last frame is dumped when asked. check=0
    leaves the checks out (the instruction counts under callgrind)."""
    checking = ARGS.get("check", "1") != "0"
    n = 0
    i = 0
    while i <= n:
        if prepare is not None:
            prepare()
        t0 = time.time()
        work()
        t = time.time() - t0
        sys.stdout.write("batch %d items %d seconds %.9f\n" % (i, items, t))
        if checking:
            probe("bench_crc")
        if i == 0:
            n = bc.batch_count(t, BUDGET, ARGS)
        i += 1
    if "frame" in ARGS:
        probe("bench_dump")
    sys.stdout.flush()
