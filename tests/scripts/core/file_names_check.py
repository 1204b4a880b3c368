# After file_names.py: exactly one hint line per distinct missing name, naming the name as
# the script gave it and the folder it was looked up in (the working directory).
def check(run):
    folder = run["dir"]
    rule = " (relative names are looked up in the working directory)"
    want = [
        'plexo: tx_load: no file "Pics\\Tre.bmp" in ' + folder + rule,
        'plexo: scn_background: no file "sky.PNG" in ' + folder + rule,
        'plexo: fnt_init: no file "fonts/none.fnt" in ' + folder + rule,
        'plexo: getshader: no routine is named "shadr2d"; 0 ("shadernormal") is returned',
    ]
    lines = [l for l in run["stderr"].splitlines() if l.startswith("plexo:")]
    assert lines == want, "hint lines:\n%s\nwanted:\n%s" % ("\n".join(lines), "\n".join(want))
