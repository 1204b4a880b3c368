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
import struct
import subprocess
import sys
import tempfile
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "demo"))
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


def png_rgb(path):
    """Width, height and the RGB bytes of an 8-bit RGB PNG as plexo writes it."""
    data = open(path, "rb").read()
    pos, idat, w, h = 8, b"", 0, 0
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, colour = struct.unpack(">IIBB", body[:10])
            assert (depth, colour) == (8, 2), (depth, colour)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw, stride, rows, prev = zlib.decompress(idat), w * 3, [], bytearray(w * 3)
    for y in range(h):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - 3] if i >= 3 else 0
            b = prev[i]
            c = prev[i - 3] if i >= 3 else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    return w, h, b"".join(rows)


def write_png_rgb(path, w, h, rgb):
    raw = b"".join(b"\x00" + rgb[y * w * 3:(y + 1) * w * 3] for y in range(h))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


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
                if p.returncode != 1 or err.count("\n") != 1 or "plexo demo: no display available" not in err:
                    raise Failure("DISPLAY=%s: status %d and %r, expected the demo's one line and 1" % (
                        display, p.returncode, err))
        elif not a.pixels:
            status, out = run(check + ["../session.rec", "../session-frames.txt"], run_dir)
            if status != 0 or "frames match" not in out:
                raise Failure("the shipped recording does not replay to its frames (status %d)" % status)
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
            w, h, rgb = png_rgb(os.path.join(top, "kept", victim))
            x, y = 123, 45
            i = (y * w + x) * 3
            changed = bytearray(rgb)
            changed[i] ^= 0x80
            write_png_rgb(os.path.join(top, "kept", victim), w, h, bytes(changed))
            status, out = run(check + ["../session.rec", "../kept"], run_dir)
            want = "%s differs first at pixel (%d, %d)" % (victim, x, y)
            if status != 1 or want not in out or "1 pixels differ" not in out:
                raise Failure("the changed pixel was not reported as %r (status %d)" % (want, status))
            diff = os.path.join(run_dir, "plexo-check-out", "difference.png")
            if not os.path.isfile(diff):
                raise Failure("no difference image at %s" % diff)
            dw, dh, drgb = png_rgb(diff)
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
