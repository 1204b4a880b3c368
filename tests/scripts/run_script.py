#!/usr/bin/env python3
"""Runs one script in a built program (plexo, plexo3, or python3 with the extension module)
and checks how it ended.

The script is copied into a fresh temporary folder T (with the fixture folders' contents)
and the program is started from T/run, so relative names resolve in T."""
import argparse
import ctypes
import os
import runpy
import shutil
import subprocess
import sys
import tempfile


def die_with_parent():
    """In the child: end with the runner, even when a test timeout kills the runner."""
    ctypes.CDLL(None, use_errno=True).prctl(1, 9)  # PR_SET_PDEATHSIG, SIGKILL


def keep_rejected(top, stem):
    """Moves the screenshots a failed script left (rejected-*.png) out of its temporary
    folder into rejected-screenshots/ of the test's build folder."""
    shots = sorted(f for f in os.listdir(top) if f.startswith("rejected-") and f.endswith(".png"))
    if not shots:
        return
    keep = os.path.join(os.getcwd(), "rejected-screenshots")
    os.makedirs(keep, exist_ok=True)
    for f in shots:
        dest = os.path.join(keep, stem + "-" + f[len("rejected-"):])
        shutil.move(os.path.join(top, f), dest)
        print("rejected screenshot kept as " + dest)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--plexo", required=True)
    ap.add_argument("--script", required=True)
    ap.add_argument("--status", type=int, default=0)
    ap.add_argument("--fixtures", action="append", default=[])
    ap.add_argument("--stdout")
    ap.add_argument("--stderr")
    ap.add_argument("--check")
    ap.add_argument("--timeout", type=float, default=120)
    ap.add_argument("--wrap", action="append", default=[])
    # The extension module's way in: --plexo names a python3, which runs the script from T
    # itself (no working-directory change) with this folder on PYTHONPATH.
    ap.add_argument("--module-dir")
    ap.add_argument("--preload", help="LD_PRELOAD for the program (a sanitizer runtime)")
    ap.add_argument("args", nargs="*")
    a = ap.parse_args()

    top = tempfile.mkdtemp(prefix="plexo-script-")
    try:
        for fx in a.fixtures:
            shutil.copytree(fx, top, dirs_exist_ok=True)
        name = os.path.basename(a.script)
        shutil.copy(a.script, os.path.join(top, name))
        run = os.path.join(top, "run")
        os.makedirs(run, exist_ok=True)
        cmd = a.wrap + [os.path.abspath(a.plexo), name] + a.args
        env = dict(os.environ)
        if a.module_dir:
            env["PYTHONPATH"] = os.path.abspath(a.module_dir)
            run = top
        if a.preload:
            env["LD_PRELOAD"] = a.preload
            env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"  # the interpreter's own
        p = subprocess.run(cmd, cwd=run, env=env, capture_output=True, timeout=a.timeout,
                           preexec_fn=die_with_parent)
        out = p.stdout.decode("latin-1")
        err = p.stderr.decode("latin-1")
        problems = []
        if p.returncode != a.status:
            problems.append("exit status %d, expected %d" % (p.returncode, a.status))
        if a.stdout is not None and a.stdout not in out:
            problems.append("stdout lacks %r" % a.stdout)
        if a.stderr is not None and a.stderr not in err:
            problems.append("stderr lacks %r" % a.stderr)
        if not problems and a.check:
            ns = runpy.run_path(a.check)
            try:
                ns["check"]({"dir": top, "status": p.returncode, "stdout": out, "stderr": err})
            except AssertionError as e:
                problems.append("check failed: %s" % e)
        sys.stdout.write("--- stdout\n" + out + "--- stderr\n" + err)
        if problems:
            keep_rejected(top, os.path.splitext(name)[0])
            print("FAILED: " + "; ".join(problems))
            return 1
        return 0
    finally:
        if not os.environ.get("PLEXO_KEEP_TMP"):
            shutil.rmtree(top, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
