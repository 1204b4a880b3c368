# W3: 20,000 colour-keyed 32 x 32 sprites from a Python 2 loop, through draw_sprite.
# Usage: plexo w3_sprites.py [budget=seconds] [empty=1]
import sys
import os
sys.path.insert(0, os.path.dirname(os.path.abspath(sys.argv[1])))
import plexo_bench as pb  # noqa: E402

import plexo  # noqa: E402

bc = pb.bc
args = bc.parse_args(sys.argv[2:])
budget = float(args.get("budget", "1.0"))
empty = args.get("empty", "0") == "1"  # an empty clip rectangle: the cost of the calls alone
TITLE = "plexo W3"
plexo.init_plexo(1, bc.FRAME_W, bc.FRAME_H, [], TITLE)
pb.load_texture(0)
sh = plexo.getshader("shader2d")
sprites = bc.w3_sprites()
items = len(sprites)


def prepare():
    plexo.scn_clear(bc.BACK_COLOUR)
    if empty:
        plexo.scn_setclip(0, 0, 0, 0)


def work():
    draw = plexo.draw_sprite
    for x, y, u, v in sprites:
        draw(0, x, y, x + 32, y + 32, u, v, u + 32, v + 32, sh)


times = pb.run_batches(prepare, work, lambda: pb.frame_crc(TITLE), items, budget)
pb.report("W3", "sprites", items, times)
