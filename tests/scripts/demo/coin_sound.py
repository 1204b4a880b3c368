#!/usr/bin/env python3
"""The demo's coin chime, heard through SDL's disk audio driver.

A fresh copy of the assembled demo runs under a private X server with PLEXO_SOUND=1 and
SDL_AUDIODRIVER=disk, which writes the mixed output (signed 16-bit stereo at 44100 Hz) to
a file. A small wrapper script steers the random coin places onto the blob's start, so
that the demo catches coins in its first frames and plays coin.wav; the file must then
hold the chime's samples exactly (one sound at full volume is mixed unchanged), and the
run must write no hint line. The same run with PLEXO_SOUND unset must open no audio
device: the disk driver then writes no file at all.

  coin_sound.py --plexo build/plexo --demo build/demo
"""
import argparse
import ctypes
import os
import shutil
import subprocess
import sys
import tempfile
import wave

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from drive_demo import copy_demo  # noqa: E402
from plexo_drivelib import XError, XSession  # noqa: E402

# Python 2, run by plexo in place of main.py. place_coin() asks rnd(3), then rnd(590) and
# rnd(150): these answers put every coin at (300, 300), where the blob starts.
WRAPPER = """\
import plexo
_rnd = plexo.rnd
_picks = {3: 1, 590: 276, 150: 80}
plexo.rnd = lambda m: _picks[m] if m in _picks else _rnd(m)
execfile("main.py")
"""
FRAMES = 30


def run(x, plexo, top, sound):
    env = dict(x.env)
    env.pop("PLEXO_SOUND", None)
    env.update(SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=os.path.join(top, "mixed.raw"))
    if sound:
        env["PLEXO_SOUND"] = "1"
    p = subprocess.run([plexo, "catch_coins.py", "--frames", str(FRAMES)], cwd=os.path.join(top, "run"),
                       env=env, capture_output=True, timeout=60,
                       preexec_fn=lambda: ctypes.CDLL(None).prctl(1, 9))
    out, err = p.stdout.decode("latin-1"), p.stderr.decode("latin-1")
    sys.stdout.write("--- stdout\n%s--- stderr\n%s" % (out, err))
    assert p.returncode == 0, "exit status %d" % p.returncode
    assert "10 coins in" in out, "the demo caught no round of coins"
    assert "plexo:" not in err, "hint lines on standard error"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--plexo", required=True)
    ap.add_argument("--demo", required=True)
    a = ap.parse_args()
    plexo = os.path.abspath(a.plexo)
    top = tempfile.mkdtemp(prefix="plexo-coin-")
    try:
        copy_demo(a.demo, top)
        with open(os.path.join(top, "catch_coins.py"), "w") as f:
            f.write(WRAPPER)
        raw = os.path.join(top, "mixed.raw")
        with XSession() as x:
            run(x, plexo, top, sound=False)
            assert not os.path.exists(raw), "PLEXO_SOUND unset, yet an audio device was opened"
            run(x, plexo, top, sound=True)
        with wave.open(os.path.join(top, "coin.wav")) as w:
            assert (w.getnchannels(), w.getsampwidth(), w.getframerate()) == (1, 2, 44100)
            mono = w.readframes(w.getnframes())
        # Frames 100 to 1100 of the chime (its first 25 ms: a frame of the demo is longer,
        # so the next catch has not yet replaced it), each sample on both channels.
        stereo = b"".join(mono[i:i + 2] * 2 for i in range(200, 2200, 2))
        with open(raw, "rb") as f:
            mixed = f.read()
        assert len(mixed) > 0, "the mixed output is empty"
        at = mixed.find(stereo)
        assert at >= 0 and at % 4 == 0, "the mixed output (%d bytes) lacks the chime's samples" % len(mixed)
        print("the chime's samples are at byte %d of %d" % (at, len(mixed)))
    except (AssertionError, XError, subprocess.TimeoutExpired) as e:
        print("FAILED: %s" % e)
        return 1
    finally:
        if not os.environ.get("PLEXO_KEEP_TMP"):
            shutil.rmtree(top, ignore_errors=True)
    print("coin sound: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
