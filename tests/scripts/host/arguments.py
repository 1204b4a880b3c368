# Calling conventions: formats, the interpreter's own argument errors, methods that do not
# look at their arguments, "S" versus "O".
import plexo

def raises(exc, f, *args):
    try:
        f(*args)
    except exc, e:
        return str(e)
    except Exception, e:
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
assert plexo.setvary(8, long(2 ** 31 - 1)) == 1 and plexo.setvary(8, -2 ** 31 + 0L) == 1
assert plexo.setvary(8, True) == 1 and plexo.setvary(Int(8), Int(3)) == 1
assert plexo.rnd(1L) == 0 and plexo.rnd(True) == 0
for big in (2 ** 31 + 0L, -2 ** 31 - 1L, 2 ** 64):
    raises(OverflowError, plexo.setvary, 8, big)
assert raises(TypeError, plexo.setvary, 8, 1.0) == "integer argument expected, got float"
assert raises(TypeError, plexo.setvary, 8) == "() takes exactly 2 arguments (1 given)"

# Methods without a format accept anything.
for f in (plexo.sound_play, plexo.sound_stop, plexo.showmainform, plexo.exit_plexo,
          plexo.resetprofile, plexo.scn_resetframe):
    assert f() == 1, f.__name__
    assert f(1, "two", [3], None) == 1, f.__name__
assert plexo.getevents(1, 2, 3) == []
assert type(plexo.gettime("ignored")) is float

# "S" refuses unicode; "O" takes the object's str() form.
raises(TypeError, plexo.tx_load, 0, u"tile.png", 0)
raises(TypeError, plexo.fnt_init, 0, u"font.fnt")
raises(TypeError, plexo.db_exec, u"select 1")
raises(TypeError, plexo.db_open, 5)
assert plexo.getshader(u"shadernone") == 0
raises(UnicodeEncodeError, plexo.getshader, u"caf\xe9")
assert plexo.getshader(5) == 0          # looks up the name "5"

# Optional arguments: init_plexo takes three to five, copy_buffer one or two.
raises(TypeError, plexo.init_plexo, 1, 320)
raises(TypeError, plexo.init_plexo, 1, 320, 240, [], "t", 6)
raises(TypeError, plexo.copy_buffer)
raises(TypeError, plexo.copy_buffer, 0, 1, 2)
raises(TypeError, plexo.fnt_textout3d, 0, 1, 2, "z", 0, 0, "t")   # "f" wants a number
print "arguments checked"
