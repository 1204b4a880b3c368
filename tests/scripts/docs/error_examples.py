# The calls behind the example messages of docs/errors.md, each message printed on a line of
# its own as "<exception>: <message>"; the check holds the docs' examples to these lines.
from __future__ import print_function
import plexo


def show(f, *args):
    try:
        f(*args)
    except Exception as e:
        print("%s: %s" % (type(e).__name__, e))
    else:
        print("no error: %s%r" % (f.__name__, args))


show(plexo.getprofile)
show(plexo.draw_sprite, 1, 0, 0, 9, 9, 0, 0, 9)
show(plexo.getprofile, 2 ** 40)
show(plexo.tx_load, 1, u"x", 0)
show(plexo.setvary, 18, 0)
show(plexo.scn_clear, 0)
show(plexo.toclipboard, "\xe9" * (8 << 20))
plexo.init_plexo(1, 64, 48)
show(plexo.draw_poly, 1, 5, 9)
show(plexo.draw_poly, 1, ["a", 0, 0, 0] * 3, 9)
show(plexo.draw_poly, 1, [0, 0, "a", 0] * 3, 9)
show(plexo.draw_mesh, 1, [0, 0, 1, 1, 2, 2], [0] * 6, [0, 1, 5, -1], 9)
show(plexo.draw_mesh, 1, [0, 0, 1, 1, 2, 2], [0] * 6, [0, 1, float("nan"), -1], 9)
show(plexo.draw_poly, 1, [0, 0, 0, 0] * 3 + [0, 0, float("nan"), 0], 9)
