# Result types: int, long (1L; int under Python 3), float, str and new lists of ints.
from __future__ import print_function
import plexo

LONG = type(2 ** 64)

def kind(v):
    return type(v).__name__

checks = [
    ("rnd(6)", plexo.rnd(6), "int"),
    ("setvary(8, 0)", plexo.setvary(8, 0), LONG.__name__),
    ("getshader('x')", plexo.getshader("x"), LONG.__name__),
    ("gettime()", plexo.gettime(), "float"),
    ("getprofile(0)", plexo.getprofile(0), "int"),
    ("resetprofile()", plexo.resetprofile(), "int"),
    ("db_exec('x')", plexo.db_exec("x"), "int"),
    ("getevents()", plexo.getevents(), "list"),
    ("fnt_textsize(0, 'ab')", plexo.fnt_textsize(0, "ab"), "list"),
    ("fnt_parsize(0, 50, 'ab')", plexo.fnt_parsize(0, 50, "ab"), "list"),
    ("flipbuffer(0)", plexo.flipbuffer(0), "int"),
]
for text, value, expected in checks:
    assert kind(value) == expected, "%s gave %s %r, expected %s" % (text, kind(value), value, expected)
assert repr(plexo.setvary(8, 0)) == repr(LONG(1))
for size in (plexo.fnt_textsize(0, "ab"), plexo.fnt_parsize(0, 50, "ab")):
    assert len(size) == 2 and [kind(v) for v in size] == ["int", "int"], size

# Two calls give two distinct new lists.
a, b = plexo.getevents(), plexo.getevents()
assert a is not b

r = plexo.init_plexo(1, 320, 240)
assert r == [0, 0] and [kind(v) for v in r] == ["int", "int"], r
assert kind(plexo.scn_clear(0x0000FF)) == "int" and plexo.scn_clear(0) == 1
assert plexo.scn_reset(1) == 1 and kind(plexo.scn_reset(0)) == "int"
assert repr(plexo.copy_buffer(0)) == repr(LONG(1))
assert repr(plexo.copy_buffer(1, 99)) == repr(LONG(1))     # the second integer has no effect
assert plexo.flipbuffer(0) == 1
events = plexo.getevents()
assert kind(events) == "list"
for e in events:
    assert kind(e) == "list" and len(e) == 3 and all(kind(v) == "int" for v in e), e
print("results checked")
