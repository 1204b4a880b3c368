#!/usr/bin/env python3
"""Launch cases under Python 3, through plexo3 (started from T/run, so that relative names
resolve in T) and through python3 importing the extension module (started in T itself).
Each case makes the files it needs in a fresh folder T and checks how the program ended."""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time


class Way:
    def __init__(self, a, kind):
        self.kind = kind
        self.a = a

    def start(self, top, script, *args):
        env = dict(os.environ)
        if self.kind == "plexo3":
            cmd, cwd = [self.a.plexo3, script] + list(args), os.path.join(top, "run")
        else:
            cmd, cwd = [self.a.python3, script] + list(args), top
            env["PYTHONPATH"] = self.a.module_dir
            if self.a.preload:  # a sanitizer runtime, first into the uninstrumented python3
                env["LD_PRELOAD"] = self.a.preload
                env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
        return subprocess.Popen(cmd, cwd=cwd, env=env, stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)

    def run(self, top, script, *args):
        p = self.start(top, script, *args)
        out, err = p.communicate(timeout=60)
        return p.returncode, out, err


def folder():
    top = os.path.realpath(tempfile.mkdtemp(prefix="plexo-launch3-"))
    os.makedirs(os.path.join(top, "run"))
    return top


def write(top, name, data):
    path = os.path.join(os.fsencode(top), os.fsencode(name))
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def coding_line(way, top):
    # A coding line decides how the bytes are read; without one they are UTF-8.
    write(top, "latin.py", b"# -*- coding: latin-1 -*-\nprint(ascii('caf\xe9'))\n")
    write(top, "utf8.py", "print(ascii('caf\u00e9 \u20ac'))\n".encode("utf-8"))
    for script, want in [("latin.py", b"'caf\\xe9'"), ("utf8.py", b"'caf\\xe9 \\u20ac'")]:
        status, out, err = way.run(top, script)
        assert status == 0 and out.strip() == want, (script, status, out, err)


def syntax_error(way, top):
    write(top, "broken.py", b"print('before')\nif True\n    pass\n")
    status, out, err = way.run(top, "broken.py")
    assert status == 1, (status, err)
    assert b"SyntaxError" in err and b"broken.py" in err and b"before" not in out, err
    if way.kind == "plexo3":
        assert b"\nplexo: SyntaxError: " in err, err


def exit_three(way, top):
    write(top, "three.py", b"import sys, plexo\nprint('bye')\nsys.exit(3)\n")
    status, out, err = way.run(top, "three.py")
    assert status == 3 and out == b"bye\n", (status, out, err)


def missing(way, top):
    if way.kind != "plexo3":
        return  # python3's own message
    status, out, err = way.run(top, "nothere.py")
    assert status == 1, status
    want = ("plexo: FileNotFoundError: [Errno 2] No such file or directory: 'nothere.py' (tried "
            + os.path.join(top, "nothere.py") + "; names are taken from the parent of the folder")
    assert want.encode() in err, err


def sibling(way, top):
    # The script's folder is first on sys.path and __file__ is set, for a script in a
    # sub-folder too.
    write(top, "game/helper.py", b"VALUE = 42\n")
    write(top, "game/m\xe4in.py",
          b"import os, sys, helper\n"
          b"assert helper.VALUE == 42\n"
          b"assert os.path.dirname(os.path.abspath(__file__)) == sys.path[0], (__file__, sys.path[0])\n"
          b"print(os.path.basename(__file__))\n")
    status, out, err = way.run(top, "game/m\xe4in.py")
    assert status == 0 and out.decode() == "m\xe4in.py\n", (status, out, err)


def ctrl_c(way, top):
    # Ctrl+C while the loop waits in flipbuffer: KeyboardInterrupt with its traceback.
    write(top, "loop.py", b"import sys, plexo\nplexo.init_plexo(1, 64, 48)\n"
                          b"print('looping'); sys.stdout.flush()\n"
                          b"while True:\n    plexo.flipbuffer(0)\n")
    p = way.start(top, "loop.py")
    assert p.stdout.readline() == b"looping\n"
    time.sleep(0.5)
    p.send_signal(signal.SIGINT)
    out, err = p.communicate(timeout=20)
    assert b"KeyboardInterrupt" in err and b"flipbuffer" in err, err
    # plexo3 reports an error and ends with 1; python3 ends as its own SIGINT would.
    want = 1 if way.kind == "plexo3" else -signal.SIGINT
    assert p.returncode == want, (p.returncode, err)


CASES = {f.__name__: f for f in [coding_line, syntax_error, exit_three, missing, sibling, ctrl_c]}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--plexo3", required=True)
    ap.add_argument("--python3", required=True)
    ap.add_argument("--module-dir", required=True)
    ap.add_argument("--preload")
    ap.add_argument("case", choices=sorted(CASES))
    a = ap.parse_args()
    a.plexo3 = os.path.realpath(a.plexo3)
    a.module_dir = os.path.realpath(a.module_dir)
    for kind in ["plexo3", "python3"]:
        top = folder()
        try:
            CASES[a.case](Way(a, kind), top)
        except AssertionError as e:
            print("FAILED %s under %s: %s" % (a.case, kind, e))
            return 1
        finally:
            shutil.rmtree(top, ignore_errors=True)
    print("passed %s" % a.case)
    return 0


if __name__ == "__main__":
    sys.exit(main())
