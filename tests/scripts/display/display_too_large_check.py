# The reasons on standard error, one line each.
def check(run):
    lines = run["stderr"].splitlines()
    assert "plexo: no window for the frame of 16385 x 120: Window is too large." in lines, lines
    assert "plexo: no window for the frame of 160 x 40000: each side must be 1..32767" in lines, lines
