#!/usr/bin/env python3
"""Launch cases of the plexo program that need unusual file names or no script at all.

Each case makes a folder T with the files it needs, starts the program from T/run (so that
relative names resolve in T) and checks how it ended. The scripts write what they saw to
T/seen, fields separated by zero bytes."""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# In the syntax both interpreters read; Python 3 gives the names back as bytes with fsencode.
REPORT = (b"import sys, os\n"
          b"enc = getattr(os, 'fsencode', lambda s: s)\n"
          b"open('seen', 'wb').write(b'\\0'.join([enc(os.getcwd())] + [enc(a) for a in sys.argv]))\n"
          b"print('launched')\n")


class Case:
    def __init__(self, plexo):
        self.plexo = os.path.realpath(plexo)
        self.top = os.path.realpath(tempfile.mkdtemp(prefix="plexo-launch-"))
        os.makedirs(os.path.join(self.top, "run"))

    def write(self, name, text=REPORT):
        path = os.path.join(os.fsencode(self.top), name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(text)

    def run(self, *args):
        p = subprocess.run([self.plexo] + list(args), cwd=os.path.join(self.top, "run"),
                           capture_output=True, timeout=60)
        self.status, self.out, self.err = p.returncode, p.stdout, p.stderr
        return self

    def seen(self):
        path = os.path.join(self.top, "seen")
        assert os.path.exists(path), "the script did not run: status %d, stderr %r" % (self.status, self.err)
        return open(path, "rb").read().split(b"\0")

    def expect_ran(self, *args):
        assert self.status == 0, "status %d, stderr %r" % (self.status, self.err)
        assert self.err == b"", "unexpected standard error %r" % self.err  # no API warning either
        assert b"launched" in self.out, self.out
        seen = self.seen()
        assert seen[0] == os.fsencode(self.top), "working directory %r" % seen[0]
        assert seen[1] == os.fsencode(self.plexo), "sys.argv[0] %r" % seen[1]
        want = [a if isinstance(a, bytes) else os.fsencode(a) for a in args]
        assert seen[2:] == want, "sys.argv[1:] %r, expected %r" % (seen[2:], want)

    def close(self):
        shutil.rmtree(self.top, ignore_errors=True)


def default_main(c):
    c.write(b"main.py")
    c.run().expect_ran()


def relative(c):
    c.write(b"games/one/start.py")
    c.run("games/one/start.py").expect_ran("games/one/start.py")


def windows_name(c):
    c.write(b"Games/One/Start.py")
    c.run("games\\ONE\\start.PY", "x").expect_ran("games\\ONE\\start.PY", "x")


def odd_names(c):
    for name in [b"it's.py", b"a\\nb.py", b"back\\\\two.py", b"new\nline.py", b"tab\t.py",
                 b"caf\xe9.py", b"sp ace.py"]:
        c.write(name)
        c.run(name).expect_ran(name)
        os.remove(os.path.join(os.fsencode(c.top), b"seen"))


def injection(c):
    name = b"x'); import os; os._exit(9) #.py"
    c.write(name)
    c.run(name).expect_ran(name)


def missing_line(c, name):
    """The error line names the error, the full path tried and the working-directory rule."""
    assert c.status == 1, c.status
    error = b"FileNotFoundError" if c.plexo.endswith("3") else b"IOError"
    assert error in c.err, c.err
    line = (b"plexo: " + error + b": [Errno 2] No such file or directory: '" + name + b"' (tried " +
            os.path.join(os.fsencode(c.top), name) +
            b"; names are taken from the parent of the folder the program was started in)\n")
    assert line in c.err, c.err


def missing(c):
    c.run("nothere.py")
    assert b"Traceback" in c.err or c.plexo.endswith("3"), c.err
    missing_line(c, b"nothere.py")


def missing_main(c):
    c.run()
    missing_line(c, b"main.py")


def sibling(c):
    # The script's folder (absolute) replaces the program's on sys.path; __file__ is set.
    c.write(b"game/helper.py", b"VALUE = 42\n")
    c.write(b"game/start.py", b"import os, sys, helper\n"
                              b"assert helper.VALUE == 42\n"
                              b"assert sys.path[0] == os.path.join(os.getcwd(), 'game'), sys.path\n"
                              b"assert os.path.abspath(__file__) == os.path.join(sys.path[0], 'start.py'), __file__\n"
                              b"print('launched')\n")
    c.run("game/start.py")
    assert c.status == 0 and b"launched" in c.out, (c.status, c.err)


def ctrl_c(c):
    # Ctrl+C while the loop waits in flipbuffer: KeyboardInterrupt, its traceback, status 1.
    c.write(b"main.py", b"import sys, plexo\nplexo.init_plexo(1, 64, 48)\n"
                        b"sys.stdout.write('looping\\n'); sys.stdout.flush()\n"
                        b"while True:\n    plexo.flipbuffer(0)\n")
    p = subprocess.Popen([c.plexo], cwd=os.path.join(c.top, "run"), stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE)
    assert p.stdout.readline() == b"looping\n"
    time.sleep(0.5)
    p.send_signal(signal.SIGINT)
    out, err = p.communicate(timeout=20)
    assert p.returncode == 1, (p.returncode, err)
    assert b"flipbuffer" in err and b"\nplexo: KeyboardInterrupt" in err, err


def argv(c):
    c.write(b"args.py")
    args = ["args.py", "two words", "--flag", "", "\u00e9", "a'b\\c"]
    c.run(*args).expect_ran(*args)


CASES = {f.__name__: f for f in [default_main, relative, windows_name, odd_names, injection,
                                 missing, missing_main, sibling, ctrl_c, argv]}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--plexo", required=True)
    ap.add_argument("case", choices=sorted(CASES))
    a = ap.parse_args()
    c = Case(a.plexo)
    try:
        CASES[a.case](c)
    except AssertionError as e:
        print("FAILED %s: %s" % (a.case, e))
        return 1
    finally:
        c.close()
    print("passed %s" % a.case)
    return 0


if __name__ == "__main__":
    sys.exit(main())
