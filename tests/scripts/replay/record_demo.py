#!/usr/bin/env python3
"""Records a played demo session and holds its replays to the live run's frames.

The demo runs under a private X server with PLEXO_RECORD, PLEXO_SEED and PLEXO_CAPTURE while
synthetic input plays it: the window is zoomed to "Zoom C" (Ctrl+3), the mouse moves over
the panels and the field, clicks turn the page and send the blob, keys switch the cube's
routine, copy the status line to the clipboard and move the blob, Escape ends it. The
recording is then replayed headless twice, each time in a fresh copy of the demo folder;
both replays must capture exactly the frames of the live run, bit for bit, although the
live window was zoomed and the replays' is not. No step waits for the pacing: the replays
do not sleep.

  record_demo.py --plexo build/plexo --demo build/demo [--write DIR]

--write DIR also stores the recording as DIR/session.rec (what the demo ships).
"""
import argparse
import ctypes
import filecmp
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [os.path.join(HERE, "..", "lib"), os.path.join(HERE, "..", "demo")]
from plexo_drivelib import XError, XSession  # noqa: E402
from drive_demo import CUBE, INFO, copy_demo  # noqa: E402

SEED = "20261225"


class Failure(Exception):
    pass


def frames_of(folder):
    return sorted(n for n in os.listdir(folder) if n.startswith("frame-")) if os.path.isdir(folder) else []


def live(x, plexo, top, recording, capture):
    env = dict(x.env, PLEXO_RECORD=recording, PLEXO_SEED=SEED, PLEXO_CAPTURE=capture)
    with open(os.path.join(top, "live.out"), "wb") as out:
        proc = subprocess.Popen([plexo], cwd=os.path.join(top, "run"), env=env, stdout=out,
                                stderr=subprocess.STDOUT, preexec_fn=lambda: ctypes.CDLL(None).prctl(1, 9))
    try:
        wid = x.find_window("Plexo demo", proc)
        x.focus(wid)
        x.key("ctrl+3")                            # Zoom C: the window is one and a half times larger
        time.sleep(0.5)
        s = 1.5                                    # client pixels per frame pixel, about
        for px, py in ((300, 300), (INFO[0] + 40, INFO[1] + 100)):
            x.move_mouse(wid, int(px * s), int(py * s))
            time.sleep(0.3)
        x.click(1)                                 # the text panel: next page
        time.sleep(0.3)
        x.move_mouse(wid, int((CUBE[0] + 30) * s), int((CUBE[1] + 40) * s))
        time.sleep(0.3)
        x.key("space")                             # the cube's next routine
        time.sleep(0.3)
        x.key("c")                                 # the status line to the clipboard and back
        time.sleep(0.3)
        x.move_mouse(wid, int(200 * s), int(330 * s))
        x.click(1)                                 # the blob walks there
        time.sleep(0.4)
        x.xdotool("keydown", "Right")
        time.sleep(0.4)
        x.xdotool("keyup", "Right")
        time.sleep(0.2)
        x.key("Escape")
        status = proc.wait(15)
    except subprocess.TimeoutExpired:
        raise Failure("the demo did not end within 15 s of Escape")
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    with open(os.path.join(top, "live.out"), "rb") as f:
        output = f.read().decode("latin-1")
    sys.stdout.write("--- live run\n" + output)
    if status != 0:
        raise Failure("the live run ended with status %d" % status)
    for text in ("page 2", "the cube now uses shaderlaut", "copied to the clipboard: Plexo demo"):
        if text not in output:
            raise Failure("the live run's output lacks %r: the input did not arrive" % text)
    return output


def replay(plexo, demo, top, recording, capture):
    os.makedirs(top)
    copy_demo(demo, top)
    env = dict(os.environ, PLEXO_HEADLESS="1", PLEXO_REPLAY=recording, PLEXO_CAPTURE=capture)
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "PLEXO_SEED"):   # the seed comes from the recording
        env.pop(name, None)
    p = subprocess.run([plexo], cwd=os.path.join(top, "run"), env=env, capture_output=True, timeout=120)
    output = (p.stdout + p.stderr).decode("latin-1")
    sys.stdout.write("--- replay in %s\n%s" % (top, output))
    if p.returncode != 0:
        raise Failure("the replay ended with status %d" % p.returncode)
    return output


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--plexo", required=True)
    ap.add_argument("--demo", required=True)
    ap.add_argument("--write")
    a = ap.parse_args()
    plexo = os.path.abspath(a.plexo)
    work = tempfile.mkdtemp(prefix="plexo-record-")
    try:
        recording = os.path.join(work, "session.rec")
        top = os.path.join(work, "live")
        os.makedirs(top)
        copy_demo(a.demo, top)
        with XSession() as x:
            live_out = live(x, plexo, top, recording, os.path.join(work, "frames-live"))
        live_frames = frames_of(os.path.join(work, "frames-live"))
        if len(live_frames) < 20:
            raise Failure("the live run captured %d frames" % len(live_frames))
        for n in (1, 2):
            out = replay(plexo, a.demo, os.path.join(work, "replay%d" % n), recording,
                         os.path.join(work, "frames-replay%d" % n))
            got = frames_of(os.path.join(work, "frames-replay%d" % n))
            if got != live_frames:
                raise Failure("replay %d captured %d frames, the live run %d" % (n, len(got), len(live_frames)))
            for name in live_frames:
                if not filecmp.cmp(os.path.join(work, "frames-live", name),
                                   os.path.join(work, "frames-replay%d" % n, name), shallow=False):
                    raise Failure("replay %d: %s differs from the live run's" % (n, name))
            said = [line for line in out.splitlines() if line.startswith("plexo demo:")]
            if said != [line for line in live_out.splitlines() if line.startswith("plexo demo:")]:
                raise Failure("replay %d printed other lines than the live run" % n)
        if a.write:
            shutil.copy(recording, os.path.join(a.write, "session.rec"))
            print("recording written to %s" % os.path.join(a.write, "session.rec"))
    except (Failure, XError, subprocess.TimeoutExpired) as e:
        print("FAILED: %s" % e)
        return 1
    finally:
        if not os.environ.get("PLEXO_KEEP_TMP"):
            shutil.rmtree(work, ignore_errors=True)
    print("record and replay: %d frames, the same in the live run and in two replays" % len(live_frames))
    return 0


if __name__ == "__main__":
    sys.exit(main())
