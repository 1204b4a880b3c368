# W4: 20,000 textured 64 x 64 quads rotated by 30 degrees from a Python 2 loop, through
# draw_poly (four corners of x, y, u, v each; positions are fractional).
# Usage: plexo w4_quads.py [budget=seconds] [empty=1]
import sys
import os
sys.path.insert(0, os.path.dirname(os.path.abspath(sys.argv[1])))
import plexo_bench as pb  # noqa: E402

import plexo  # noqa: E402

bc = pb.bc
args = bc.parse_args(sys.argv[2:])
budget = float(args.get("budget", "1.0"))
empty = args.get("empty", "0") == "1"  # an empty clip rectangle: the cost of the calls alone
TITLE = "plexo W4"
plexo.init_plexo(1, bc.FRAME_W, bc.FRAME_H, [], TITLE)
pb.load_texture(0)
sh = plexo.getshader("shader2d")
quads = [[n for corner in q for n in corner] for q in bc.w4_quads()]
items = len(quads)


def prepare():
    plexo.scn_clear(bc.BACK_COLOUR)
    if empty:
        plexo.scn_setclip(0, 0, 0, 0)


def work():
    draw = plexo.draw_poly
    for q in quads:
        draw(0, q, sh)


times = pb.run_batches(prepare, work, lambda: pb.frame_crc(TITLE), items, budget)
pb.report("W4", "quads", items, times)
