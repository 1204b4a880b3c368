# textout_w5.py
# The text workload from a script, timed by the script itself: 2,000 lines of 40 characters
# (the lines of bench_common) drawn with fnt_textout in the 16-pixel sans font that
# plexo-mkfont makes, into a 640 x 480 frame. Run by the plexo program (Python 2.7) with
# bench_common.py and sans16.fnt in its working folder; run_textout.sh sets that up.
#
# Output: the batch lines of bench_common (batch 0 is the warm-up; the frame is not read
# back, so no crc lines), then "textout glyphs/s best <n> median <n>".
import sys
import time

sys.path.insert(0, ".")
import bench_common as bc
import plexo

args = bc.parse_args(sys.argv[1:])
budget = float(args.get("budget", "1.0"))

plexo.init_plexo(1, bc.FRAME_W, bc.FRAME_H)
plexo.fnt_init(0, "sans16.fnt")
if plexo.fnt_textsize(0, "a")[1] == 0:
    sys.stderr.write("textout_w5: sans16.fnt did not load\n")
    sys.exit(1)

lines = bc.w5_lines()
items = len(lines) * bc.W5_LINE


def batch():
    plexo.scn_clear(bc.BACK_COLOUR)
    textout = plexo.fnt_textout
    colour = bc.TEXT_COLOUR
    t0 = time.time()
    for x, y, text in lines:
        textout(0, x, y, colour, 0, text)
    return time.time() - t0


rates = []
n = 0
i = 0
while i <= n:
    t = batch()
    print("batch %d items %d seconds %.9f" % (i, items, t))
    sys.stdout.flush()
    if i == 0:
        n = bc.batch_count(t, budget)
    else:
        rates.append(items / t)
    i += 1
plexo.flipbuffer(0)

rates.sort()
print("textout glyphs/s best %d median %d" % (rates[-1], rates[len(rates) // 2]))
