# errors.py: what the text methods refuse, and in which order they check.
from __future__ import print_function
import sys
import plexo


def error_of(f, *args):
    try:
        f(*args)
    except Exception as e:
        return type(e).__name__, str(e)
    return None


# Before init_plexo the output methods need the scene; that check comes first.
for name, args in [("fnt_textout", (10, 0, 0, 0, 0, "a")),
                   ("fnt_textout3d", (10, 0, 0, 0.0, 0, 0, "a")),
                   ("fnt_parout", (10, 50, 0, 0, 0, 0, "a"))]:
    kind, text = error_of(getattr(plexo, name), *args)
    assert kind == "RuntimeError" and name in text, (name, kind, text)

# Measuring and loading work without a scene, but check the slot.
assert error_of(plexo.fnt_textsize, 0, "a") is None
for name, args in [("fnt_init", (10, "x.fnt")),
                   ("fnt_textsize", (10, "a")),
                   ("fnt_parsize", (10, 9, "a"))]:
    assert error_of(getattr(plexo, name), *args) == \
        ("ValueError", "%s: ifnt must be in 0..9, got 10" % name), name
assert error_of(plexo.fnt_init, -1, "x.fnt") == ("ValueError", "fnt_init: ifnt must be in 0..9, got -1")

plexo.init_plexo(1, 320, 240)
plexo.fnt_init(0, "fonts\\sans16.fnt")
for name, args in [("fnt_textout", (-1, 0, 0, 0, 0, "a")),
                   ("fnt_textout3d", (12, 0, 0, 0.0, 0, 0, "a")),
                   ("fnt_parout", (99, 50, 0, 0, 0, 0, "a"))]:
    kind, text = error_of(getattr(plexo, name), *args)
    assert kind == "ValueError" and text.startswith(name + ": ifnt must be in 0..9, got "), (kind, text)

# Positions whose fixed-point form would not fit.
assert error_of(plexo.fnt_textout, 0, 40000, 0, 0, 0, "a") == \
    ("ValueError", "fnt_textout: x must be in -32768..32767, got 40000")
assert error_of(plexo.fnt_parout, 0, 50, 0, -200000000, 0, 0, "a") == \
    ("ValueError", "fnt_parout: y must be in -134217728..134217727, got -200000000")

# Arguments that do not parse raise the interpreter's own errors.
if sys.version_info[0] == 2:  # Python 3 takes str (python3/differences.py)
    assert error_of(plexo.fnt_textout, 0, 0, 0, 0, 0, u"unicode")[0] == "TypeError"
assert error_of(plexo.fnt_textsize, 0)[0] == "TypeError"
assert error_of(plexo.fnt_parsize, 0, "wide", "a")[0] == "TypeError"

# Text far off the frame is drawn nowhere, and nothing fails.
assert plexo.fnt_textout(0, 32000, 0, 0xFFFFFF, 0, "x" * 5000) == 1
assert plexo.fnt_textout(0, -32768, -1000, 0xFFFFFF, 0, "x" * 5000) == 1
print("text errors ok")
