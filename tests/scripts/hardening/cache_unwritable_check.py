def check(run):
    lines = [l for l in run["stderr"].splitlines() if "cache" in l]
    assert len(lines) == 2, "expected one line per unwritten cache copy, got %r" % run["stderr"]
