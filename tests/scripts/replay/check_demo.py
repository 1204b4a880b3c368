#!/usr/bin/env python3
"""plexo-check on the demo's shipped recording, headless (no display server at all).

  check_demo.py --check build/plexo-check --plexo build/plexo --demo build/demo [--pixels]

With --no-display: the demo started without a display (and without PLEXO_HEADLESS) must
say so in one line and end with status 1 at once. Otherwise, without --pixels: the replay must match the shipped digests (session-frames.txt). With
--pixels: the frames of one replay are kept as PNG files (--update), a second replay must
match them pixel for pixel, and after one pixel of one kept frame is changed the check must
fail, naming that frame and pixel and writing the difference image."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [os.path.join(HERE, "..", "lib"), os.path.join(HERE, "..", "demo")]
from plexo_drivelib import read_png, write_png  # noqa: E402
from drive_demo import copy_demo  # noqa: E402


class Failure(Exception):
    pass


def run(cmd, cwd):
    env = dict(os.environ)
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "PLEXO_SEED", "PLEXO_REPLAY", "PLEXO_CAPTURE"):
        env.pop(name, None)
    p = subprocess.run(cmd, cwd=cwd, env=env, capture_output=True, timeout=240)
    out = (p.stdout + p.stderr).decode("latin-1")
    sys.stdout.write("--- %s\n%s" % (" ".join(os.path.basename(c) for c in cmd[:1]) + " " + " ".join(cmd[1:]), out))
    return p.returncode, out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--check", required=True)
    ap.add_argument("--plexo", required=True)
    ap.add_argument("--demo", required=True)
    ap.add_argument("--pixels", action="store_true")
    ap.add_argument("--no-display", action="store_true")
    a = ap.parse_args()
    check = [os.path.abspath(a.check), "--plexo", os.path.abspath(a.plexo)]
    top = tempfile.mkdtemp(prefix="plexo-check-")
    try:
        copy_demo(a.demo, top)
        run_dir = os.path.join(top, "run")
        if a.no_display:
            for display in (None, ":97"):
                env = dict(os.environ)
                for name in ("WAYLAND_DISPLAY", "PLEXO_HEADLESS", "DISPLAY"):
                    env.pop(name, None)
                if display:
                    env["DISPLAY"] = display
                p = subprocess.run([os.path.abspath(a.plexo)], cwd=run_dir, env=env, capture_output=True, timeout=60)
                err = p.stderr.decode("latin-1")
                sys.stdout.write("--- DISPLAY=%s\n%s%s" % (display, p.stdout.decode("latin-1"), err))
                # The engine's one line with the reason, then the demo's own.
                lines = err.splitlines()
                if (p.returncode != 1 or len(lines) != 2 or not lines[0].startswith("plexo: no window: ")
                        or "plexo demo: no display available" not in lines[1]):
                    raise Failure("DISPLAY=%s: status %d and %r, expected the reason, the demo's line and 1" % (
                        display, p.returncode, err))
        elif not a.pixels:
            # The program named relative to the start folder, as a person would type it.
            relative = [check[0], "--plexo", os.path.relpath(os.path.abspath(a.plexo), run_dir)]
            status, out = run(relative + ["../session.rec", "../session-frames.txt"], run_dir)
            if status != 0 or "frames match" not in out:
                raise Failure("the shipped recording does not replay to its frames (status %d); after a "
                              "change to what the demo draws, make its digests again with "
                              "`cmake --build build --target update-demo-frames`" % status)
        else:
            status, out = run(check + ["--update", "../session.rec", "../kept"], run_dir)
            if status != 0:
                raise Failure("--update ended with status %d" % status)
            kept = sorted(os.listdir(os.path.join(top, "kept")))
            status, out = run(check + ["../session.rec", "../kept"], run_dir)
            if status != 0 or ("%d frames match" % len(kept)) not in out:
                raise Failure("a second replay does not match the first one's PNG files (status %d)" % status)
            # One pixel of one frame changed: the check names it and writes the difference.
            victim = kept[len(kept) // 2]
            w, h, rgb = read_png(os.path.join(top, "kept", victim))
            x, y = 123, 45
            i = (y * w + x) * 3
            changed = bytearray(rgb)
            changed[i] ^= 0x80
            write_png(os.path.join(top, "kept", victim), w, h, bytes(changed))
            status, out = run(check + ["../session.rec", "../kept"], run_dir)
            want = "%s differs first at pixel (%d, %d)" % (victim, x, y)
            if status != 1 or want not in out or "1 pixels differ" not in out:
                raise Failure("the changed pixel was not reported as %r (status %d)" % (want, status))
            diff = os.path.join(run_dir, "plexo-check-out", "difference.png")
            if not os.path.isfile(diff):
                raise Failure("no difference image at %s" % diff)
            dw, dh, drgb = read_png(diff)
            if (dw, dh) != (w, h) or drgb[i:i + 3] != b"\xff\x00\xff" or drgb[i + 3:i + 6] == b"\xff\x00\xff":
                raise Failure("the difference image does not mark exactly the changed pixel")
    except Failure as e:
        print("FAILED: %s" % e)
        return 1
    finally:
        if not os.environ.get("PLEXO_KEEP_TMP"):
            shutil.rmtree(top, ignore_errors=True)
    print("plexo-check: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
