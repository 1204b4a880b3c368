#!/usr/bin/env python3
"""--help and --version are options only as the program's only argument.

  info_options.py --plexo build/plexo --version VERSION
"""
import argparse
import os
import subprocess
import sys
import tempfile


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--plexo", required=True)
    ap.add_argument("--version", required=True, help="the version the build says it is")
    a = ap.parse_args()
    version_line = "plexo %s\n" % a.version
    plexo = os.path.abspath(a.plexo)
    top = tempfile.mkdtemp(prefix="plexo-info-")
    run = os.path.join(top, "run")
    os.makedirs(run)
    # A script that reports how it was started, under the names the options must not take.
    with open(os.path.join(top, "--help"), "w") as f:
        f.write("import sys\nprint 'script ran: %r' % sys.argv[1:]\n")
    problems = []
    cases = [
        # arguments, status, text on stdout, text on stderr
        (["--version"], 0, version_line, None),
        (["--help"], 0, "usage: plexo [SCRIPT [ARG...]]", None),
        (["--help", "x"], 0, "script ran: ['--help', 'x']", None),
        (["--version", "x"], 1, None, "IOError"),
        (["--HELP"], 0, "script ran: ['--HELP']", None),  # names resolve in any letter case
    ]
    for args, status, out, err in cases:
        p = subprocess.run([plexo] + args, cwd=run, capture_output=True, timeout=60)
        so, se = p.stdout.decode("latin-1"), p.stderr.decode("latin-1")
        if p.returncode != status or (out and out not in so) or (err and err not in se):
            problems.append("%r: status %d\nstdout %r\nstderr %r" % (args, p.returncode, so, se))
        if out == version_line and (so != out or se):
            problems.append("%r printed more than the version: %r %r" % (args, so, se))
    for line in problems:
        print("FAILED: " + line)
    if not problems:
        print("info options: all checks passed")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
