def check(run):
    out, err = run["stdout"], run["stderr"]
    assert "frame 3" in out, "output before the error was lost"
    assert "Traceback (most recent call last)" in err, "no traceback"
    assert "raise_in_loop.py" in err
    lines = [l for l in err.splitlines() if "KeyError" in l and "boom in frame 3" in l]
    assert len(lines) >= 2, "expected the traceback's last line and the host's error line: %r" % err
