# Hostile conversions: a __str__, __index__ or __float__ that raises, or that calls back into
# the module, leaves the engine as it was, and the call that met it raises the script's
# error (or finishes with what the re-entering call did).
import os
import sys

sys.path.insert(0, os.getcwd())  # the helpers lie beside the script
import plexo
from plexo_testlib import expect


class Raises:
    def __init__(self, exc):
        self.exc = exc

    def __str__(self):
        raise self.exc("from __str__")

    def __index__(self):
        raise self.exc("from __index__")

    def __float__(self):
        raise self.exc("from __float__")


class Reenters:
    """Converts to 5 after calling the module: a draw, a clip change, even a frame."""
    calls = []

    def __str__(self):
        self.calls.append(plexo.scn_clear(0x445566))
        return "window.bmp"

    def __index__(self):
        self.calls.append(plexo.scn_setclip(0, 0, 32, 24))
        return 5

    def __float__(self):
        self.calls.append(plexo.flipbuffer(0))
        return 5.0


# Before the window: a title that cannot be made opens nothing.
expect(KeyError, "", plexo.init_plexo, 1, 64, 48, [], Raises(KeyError))
expect(RuntimeError, "", plexo.scn_clear, 0)   # still no scene
expect(ZeroDivisionError, "", plexo.init_plexo, Raises(ZeroDivisionError), 64, 48)
assert plexo.init_plexo(1, 64, 48, [], "hostile") == [0, 0]  # the pair was not touched

sh = plexo.getshader("shader2d")
for bad in [Raises(KeyError), Raises(MemoryError)]:
    expect(type(bad.exc("")), "", plexo.draw_sprite, 1, 0, 0, bad, 8, 0, 0, 8, 8, sh)
    expect(TypeError, "", plexo.tx_load, 1, bad, 0)                 # "S" refuses it first
    expect(TypeError, "", plexo.fnt_textout, 0, 0, 0, 0, 0, bad)
    expect(type(bad.exc("")), "", plexo.scn_background, bad)
    expect(type(bad.exc("")), "", plexo.toclipboard, bad)
    expect(type(bad.exc("")), "", plexo.getshader, bad)
    expect(type(bad.exc("")), "", plexo.draw_poly, 1, [0, 0, 0, 0, 8, 0, bad, 0, 8, 8, 0, 0], sh)
    expect(type(bad.exc("")), "", plexo.draw_mesh, 1, [0, 0, 8, 0, 8, 8], [0, 0, 8, 0, bad, 8], [0, 1, 2, -1], sh)
    expect(type(bad.exc("")), "", plexo.draw_mesh, 1, [0, 0, 8, 0, 8, 8], [0, 0, 8, 0, 8, 8], [0, 1, bad, -1], sh)

# Numbers in lists as under Python 2: a float where a whole number goes is cut toward zero;
# nan, the infinities and numbers too large are the ValueError naming the element.
assert plexo.draw_mesh(1, [0, 0, 8, 0, 8, 8], [0, 0, 8.9, 0, 0, 8], [0.0, 1.9, 2, -1], sh) == 1
for bad in [float("nan"), float("inf"), -float("inf"), 2 ** 63, 10 ** 400]:
    expect(ValueError, "draw_poly: vtx[0] must be a number", plexo.draw_poly, 1, [bad, 0, 0, 0, 8, 0, 0, 0, 8, 8, 0, 0], sh)
    expect(ValueError, "draw_poly: vtx[2] must be in", plexo.draw_poly, 1, [0, 0, bad, 0, 8, 0, 0, 0, 8, 8, 0, 0], sh)
    expect(ValueError, "draw_mesh: faces[1] must be in", plexo.draw_mesh, 1, [0, 0, 8, 0, 8, 8], [0, 0, 8, 0, 0, 8], [0, bad, 2, -1], sh)

# Calls back into the module while its arguments are read: each call completes.
r = Reenters()
assert plexo.draw_sprite(1, 0, 0, r, 8, 0, 0, 8, 8, sh) == 1
assert plexo.draw_poly(1, [0, 0, 0, 0, r, 0, 5, 0, 8, 8, 0, 0], sh) == 1
assert plexo.draw_mesh(1, [0, 0, r, 0, 8, 8], [0, 0, 8, 0, 8, 8], [0, 1, 2, -1], sh) == 1
assert plexo.scn_background(r) == 1
assert plexo.getshader(r) == 0
assert Reenters.calls == [1] * 5, Reenters.calls
assert plexo.scn_setclip(0, 0, 64, 48) == 1 and plexo.flipbuffer(0) == 1
print("hostile ok")
