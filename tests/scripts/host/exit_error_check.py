def check(run):
    out, err = run["stdout"], run["stderr"]
    assert "before the error" in out, "output printed before the error was lost"
    assert "never printed" not in out
    tb = err.find("Traceback (most recent call last):")
    assert tb >= 0, "no traceback"
    assert "in divide" in err, "traceback lacks the failing function"
    line = "plexo: ZeroDivisionError: integer division or modulo by zero"
    last = err.rstrip("\n").split("\n")[-1]
    assert last == line, "last line of stderr is %r" % last
    assert err.find(line) > tb, "the error line must follow the traceback"
