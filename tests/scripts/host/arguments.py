# Calling conventions: formats, the interpreter's own argument errors, methods that do not
# look at their arguments, "S" versus "O". What Python 3 takes where Python 2 refuses (str
# for "S") is checked in python3/differences.py.
from __future__ import print_function
import sys
import plexo

PY2 = sys.version_info[0] == 2
LONG = type(2 ** 64)  # long under Python 2, int under Python 3

def raises(exc, f, *args):
    try:
        f(*args)
    except exc as e:
        return str(e)
    except Exception as e:
        raise AssertionError("%s%r raised %s(%s), expected %s" % (f.__name__, args, type(e).__name__, e, exc.__name__))
    raise AssertionError("%s%r did not raise %s" % (f.__name__, args, exc.__name__))

# A required argument: TypeError at the call, nothing done; the message names no function.
assert raises(TypeError, plexo.flipbuffer) == "() takes exactly 1 argument (0 given)"
assert plexo.flipbuffer(0) == 1
raises(TypeError, plexo.flipbuffer, 0, 1)
raises(TypeError, plexo.rnd, "6")
raises(TypeError, plexo.rnd, 2.5)

# 32-bit signed integers: the parser refuses anything beyond them.
for big in (2 ** 31, -2 ** 31 - 1, 2 ** 40):
    raises(OverflowError, plexo.rnd, big)
    raises(OverflowError, plexo.setvary, 0, big)
assert plexo.setvary(8, 2 ** 31 - 1) == 1
assert plexo.setvary(8, -2 ** 31) == 1
# Longs (getshader returns them), bools and int subclasses are integers too, with the same
# limits; floats are refused.
class Int(int):
    pass
assert plexo.setvary(8, LONG(2 ** 31 - 1)) == 1 and plexo.setvary(8, LONG(-2 ** 31)) == 1
assert plexo.setvary(8, True) == 1 and plexo.setvary(Int(8), Int(3)) == 1
assert plexo.rnd(LONG(1)) == 0 and plexo.rnd(True) == 0
for big in (LONG(2 ** 31), LONG(-2 ** 31 - 1), 2 ** 64):
    raises(OverflowError, plexo.setvary, 8, big)
# The interpreter's own message for a float where an integer goes.
float_refused = ("integer argument expected, got float" if PY2 else
                 "'float' object cannot be interpreted as an integer")
assert raises(TypeError, plexo.setvary, 8, 1.0) == float_refused
assert raises(TypeError, plexo.setvary, 8) == "() takes exactly 2 arguments (1 given)"

# Methods without a format accept anything.
for f in (plexo.sound_play, plexo.sound_stop, plexo.showmainform, plexo.exit_plexo,
          plexo.resetprofile, plexo.scn_resetframe):
    assert f() == 1, f.__name__
    assert f(1, "two", [3], None) == 1, f.__name__
assert plexo.getevents(1, 2, 3) == []
assert type(plexo.gettime("ignored")) is float

# "S" refuses what is not text (and under Python 2 unicode); "O" takes the object's str() form.
if PY2:
    raises(TypeError, plexo.tx_load, 0, u"tile.png", 0)
    raises(TypeError, plexo.fnt_init, 0, u"font.fnt")
    raises(TypeError, plexo.db_exec, u"select 1")
    raises(UnicodeEncodeError, plexo.getshader, u"caf\xe9")
raises(TypeError, plexo.db_open, 5)
assert plexo.getshader(u"shadernone") == 0
assert plexo.getshader(5) == 0          # looks up the name "5"

# Optional arguments: init_plexo takes three to five, copy_buffer one or two.
raises(TypeError, plexo.init_plexo, 1, 320)
raises(TypeError, plexo.init_plexo, 1, 320, 240, [], "t", 6)
raises(TypeError, plexo.copy_buffer)
raises(TypeError, plexo.copy_buffer, 0, 1, 2)
raises(TypeError, plexo.fnt_textout3d, 0, 1, 2, "z", 0, 0, "t")   # "f" wants a number
print("arguments checked")
