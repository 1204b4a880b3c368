def check(run):
    out, err = run["stdout"], run["stderr"]
    assert "before the error" in out, "output printed before the error was lost"
    assert "never printed" not in out
    tb = err.find("Traceback (most recent call last):")
    assert tb >= 0, "no traceback"
    assert "in divide" in err, "traceback lacks the failing function"
    last = err.rstrip("\n").split("\n")[-1]
    # the interpreter's own message: Python 2's, or Python 3's
    assert last in ("plexo: ZeroDivisionError: integer division or modulo by zero",
                    "plexo: ZeroDivisionError: division by zero"), "last line of stderr is %r" % last
    line = last
    assert err.find(line) > tb, "the error line must follow the traceback"
