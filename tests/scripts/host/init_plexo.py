# init_plexo: the result pair, a second call that changes nothing, and the list arguments
# of the drawing methods once the scene exists.
from __future__ import print_function
import sys
import plexo

def raises(exc, f, *args):
    try:
        f(*args)
    except exc as e:
        return str(e)
    except Exception as e:
        raise AssertionError("%s%r raised %s(%s), expected %s" % (f.__name__, args, type(e).__name__, e, exc.__name__))
    raise AssertionError("%s%r did not raise %s" % (f.__name__, args, exc.__name__))

assert plexo.init_plexo(0, 320, 240, "not a list") == [0, 0]
# The display is open: later calls open nothing, and return what the call before stored
# (doubled only when that call opened the display with full = 0).
assert plexo.init_plexo(1, 100, 100, ["shadernormal"], "Second") == [640, 480]
assert plexo.init_plexo(0, 50, 50) == [100, 100]
assert plexo.init_plexo(1, 320, 240) == [50, 50]

# A title whose str() cannot be made fails before anything is stored (Python 3 draws such
# characters as "?": python3/differences.py).
if sys.version_info[0] == 2:
    raises(UnicodeEncodeError, plexo.init_plexo, 1, 7, 7, None, u"caf\xe9")
assert plexo.init_plexo(1, 320, 240) == [320, 240]

# The fourteen built-in shaders are registered once, by the call that opened the display.
assert plexo.getshader("shader2d") == 9 and plexo.getshader("SHADERFLAT") == 13
assert plexo.getshader("shadernormal") == 0

# Lists: a value that is not a list, and an item that is not a number.
assert raises(TypeError, plexo.draw_poly, 0, 5, 0) == "draw_poly: vtx must be a list"
assert raises(TypeError, plexo.draw_poly, 0, (0, 0, 0, 0), 0) == "draw_poly: vtx must be a list"
assert raises(TypeError, plexo.draw_mesh, 0, [], 7, [], 0) == "draw_mesh: uv must be a list"
assert raises(TypeError, plexo.draw_mesh, 0, [], [], "0123", 0) == "draw_mesh: faces must be a list"
raises(TypeError, plexo.draw_poly, 0, [10, 10, 0, 0, 50, "x", 0, 0, 10, 50, 0, 0], 0)
raises(TypeError, plexo.draw_poly, 0, [10, 10, 0, 0, 50, 10, None, 0, 10, 50, 0, 0], 0)
assert plexo.draw_poly(0, [10, 10, 0, 0, 50.5, 10, 5, 0, 10, 50, 0, 5], 0) == 1
assert plexo.draw_mesh(0, [10, 10, 50, 10, 10, 50], [0, 0, 5, 0, 0, 5], [0, 1, 2, -1], 0) == 1

assert plexo.scn_clear(0x123456) == 1
assert plexo.flipbuffer(0) == 1
assert plexo.exit_plexo() == 1
print("init_plexo checked")
