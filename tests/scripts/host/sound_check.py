def check(run):
    lines = run["stderr"].splitlines()
    assert lines == [
        "plexo: sound_play: the arguments are not (ch, fn), a channel number and a file name; "
        "nothing is played",
        "plexo: sound_stop: the arguments are not (ch), a channel number; nothing is played",
    ], "standard error: %r" % lines
