# Before init_plexo: the methods that need the scene refuse with RuntimeError, before any
# range check; measuring, loading and the other methods work without it.
from __future__ import print_function
import plexo

def raises(exc, f, *args):
    try:
        f(*args)
    except exc as e:
        return str(e)
    except Exception as e:
        raise AssertionError("%s%r raised %s(%s), expected %s" % (f.__name__, args, type(e).__name__, e, exc.__name__))
    raise AssertionError("%s%r did not raise %s" % (f.__name__, args, exc.__name__))

# Every argument that could be range-checked is out of range: the scene check comes first.
needs_scene = [
    (plexo.scn_reset, (1,)),
    (plexo.scn_background, ("sky.png",)),
    (plexo.scn_clear, (0,)),
    (plexo.scn_setclip, (0, 0, 10, 10)),
    (plexo.copy_buffer, (99,)),
    (plexo.draw_window, (99, 0, 0, 10, 10)),
    (plexo.draw_sprite, (99, 0, 0, 1, 1, 0, 0, 1, 1, 999)),
    (plexo.draw_poly, (99, "not a list", 999)),
    (plexo.draw_mesh, (99, None, None, None, 999)),
    (plexo.fnt_textout, (99, 0, 0, 0, 999, "text")),
    (plexo.fnt_textout3d, (99, 0, 0, 1.5, 0, 999, "text")),
    (plexo.fnt_parout, (99, 100, 0, 0, 0, 999, "text")),
]
for f, args in needs_scene:
    message = raises(RuntimeError, f, *args)
    assert message.startswith(f.__name__ + ": "), message
    assert "init_plexo" in message, message

# No scene needed.
assert plexo.scn_resetframe() == 1
assert plexo.tx_setsolid(3, 0xFF0000) == 1
assert plexo.tx_load(3, "missing.png", 0) == 1      # a missing image is silent
assert plexo.fnt_init(0, "missing.fnt") == 1        # so is a missing font
size = plexo.fnt_textsize(0, "abc")
assert len(size) == 2, size
assert len(plexo.fnt_parsize(0, 100, "abc def")) == 2
assert plexo.getshader("shader2d") == 0             # no shaders before init_plexo
assert plexo.setvary(17, 256) == 1

# Range checks of those that need no scene.
for f, args, prefix in [
    (plexo.tx_setsolid, (32, 0), "tx_setsolid: "),
    (plexo.tx_load, (-1, "x.png", 0), "tx_load: "),
    (plexo.fnt_init, (10, "x.fnt"), "fnt_init: "),
    (plexo.fnt_textsize, (10, "x"), "fnt_textsize: "),
    (plexo.fnt_parsize, (-1, 10, "x"), "fnt_parsize: "),
    (plexo.setvary, (18, 0), "setvary: "),
    (plexo.getprofile, (31,), "getprofile: "),
]:
    message = raises(ValueError, f, *args)
    assert message.startswith(prefix) and " must be in " in message, message
print("scene checks done")
