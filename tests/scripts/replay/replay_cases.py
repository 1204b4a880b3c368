#!/usr/bin/env python3
"""The run-time options of a deterministic run, case by case, with a small game script.

  replay_cases.py --plexo build/plexo CASE
  replay_cases.py --plexo python3 --module-dir build/python CASE   (import plexo from python3)

Every run is headless unless the case says otherwise, in a fresh temporary folder T (the
program starts in T/run). No case waits for the pacing of a replay."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

# Frames of 32 x 24 pixels whose colour follows the input, the clock and rnd; prints what it
# received. Python 2 and 3 read it alike.
GAME = r'''
from __future__ import print_function
import sys
import plexo
print("rnd", [plexo.rnd(1000) for i in range(5)])
print("pair", plexo.init_plexo(1, 32, 24))
frame = 0
start = None
while True:
    keys = [w for m, w, l in plexo.getevents() if m == 0x100]
    now = plexo.gettime()
    if start is None:
        start = now
    if keys:
        print("keys", keys, "at", frame)
    if 0x43 in keys:
        plexo.toclipboard("copied %d" % frame)
        print("clipboard", [ord(c) for c in plexo.getclipboard()])  # the same under Python 2 and 3
    if 0x1B in keys:
        break
    try:
        plexo.scn_clear((plexo.rnd(0x1000000) + int((now - start) * 1000) + sum(keys)) & 0xFFFFFF)
    except RuntimeError:
        print("no scene")
        break
    frame += 1
    print("drawn", frame, "%.3f" % (now - start))
    plexo.flipbuffer(0)
print("end at", frame)
'''


class Failure(Exception):
    pass


def expect(cond, what):
    if not cond:
        raise Failure(what)


class Runner:
    def __init__(self, plexo, top, module_dir=None):
        self.plexo, self.top, self.module_dir = plexo, top, module_dir
        self.run_dir = os.path.join(top, "run")
        os.makedirs(self.run_dir)
        with open(os.path.join(top, "main.py"), "w") as f:
            f.write(GAME)

    def path(self, *names):
        return os.path.join(self.top, *names)

    def __call__(self, headless=True, timeout=60, **options):
        env = dict(os.environ)
        for name in list(env):
            if name.startswith("PLEXO_"):
                del env[name]
        if headless:
            env["PLEXO_HEADLESS"] = "1"
        for name, value in options.items():
            if value is None:
                env.pop(name, None)
            else:
                env[name] = str(value)
        cmd = [self.plexo]
        if self.module_dir:  # python3 runs the script itself; the module comes from module_dir
            env["PYTHONPATH"] = self.module_dir
            cmd.append(self.path("main.py"))
        p = subprocess.run(cmd, cwd=self.run_dir, env=env, capture_output=True, timeout=timeout)
        out, err = p.stdout.decode("latin-1"), p.stderr.decode("latin-1")
        sys.stdout.write("--- %s\n%s--- stderr\n%s" % (
            " ".join("%s=%s" % kv for kv in sorted(options.items())), out, err))
        return p.returncode, out, err

    def frames(self, folder):
        folder = self.path(folder)
        return sorted(os.listdir(folder)) if os.path.isdir(folder) else []

    def record(self, name="rec.txt", frames=6, capture=None):
        status, out, err = self(PLEXO_RECORD=self.path(name), PLEXO_FRAMES=frames, PLEXO_SEED=99,
                                PLEXO_CAPTURE=capture)
        expect(status == 0, "the recording run ended with status %d" % status)
        self.recorded_output = out
        return open(self.path(name)).read().splitlines(True)

    def write(self, name, lines):
        with open(self.path(name), "w") as f:
            f.writelines(lines)
        return self.path(name)


def designed_rnd(seed, m, count):
    out = []
    for _ in range(count):
        seed = (seed * 134775813 + 1) % 2 ** 32
        out.append((seed * m) >> 32)
    return out


def case_seed(r):
    runs = [r(PLEXO_SEED=12345, PLEXO_FRAMES=1) for _ in range(2)]
    want = "rnd %s" % designed_rnd(12345, 1000, 5)
    for status, out, _ in runs:
        expect(status == 0 and want in out, "PLEXO_SEED=12345 does not give %r" % want)
    expect(runs[0][1] == runs[1][1], "two runs with one seed printed different lines")
    status, out, _ = r(PLEXO_SEED=0, PLEXO_FRAMES=1)
    expect("rnd %s" % designed_rnd(0, 1000, 5) in out, "PLEXO_SEED=0 does not follow the rule")


def case_frames(r):
    status, out, err = r(PLEXO_FRAMES=4)
    expect(status == 0, "PLEXO_FRAMES=4 ended with status %d" % status)
    # The output is flushed although the run ends inside flipbuffer.
    expect("drawn 4" in out and "drawn 5" not in out and "end at" not in out,
           "PLEXO_FRAMES=4 did not end right after the fourth frame")
    expect(r.frames("cap") == [], "frames were captured without PLEXO_CAPTURE")


def case_frames_capture(r):
    status, out, err = r(PLEXO_FRAMES=5, PLEXO_CAPTURE="../cap")  # relative to the start folder
    expect(status == 0 and "drawn 5" in out, "the capture run ended with status %d" % status)
    expect(r.frames("cap") == ["frame-%06d.png" % n for n in range(1, 6)], "captured %s" % r.frames("cap"))
    status, out, err = r(PLEXO_FRAMES=7, PLEXO_CAPTURE=r.path("made", "on", "demand"), PLEXO_CAPTURE_EVERY=3)
    expect(status == 0, "status %d" % status)
    expect(r.frames("made/on/demand") == ["frame-000003.png", "frame-000006.png"],
           "PLEXO_CAPTURE_EVERY=3 captured %s" % r.frames("made/on/demand"))


def case_capture_unwritable(r):
    with open(r.path("a-file"), "w") as f:
        f.write("in the way")
    folders = [r.path("a-file", "frames")]          # under a file: not even root can make it
    if os.geteuid() != 0:
        os.makedirs(r.path("ro"))
        os.chmod(r.path("ro"), 0o555)
        folders.append(r.path("ro"))
    for folder in folders:
        status, out, err = r(PLEXO_FRAMES=3, PLEXO_CAPTURE=folder)
        expect(status == 0 and "drawn 3" in out, "the run did not go on without capture (status %d)" % status)
        lines = [l for l in err.splitlines() if "PLEXO_CAPTURE" in l]
        expect(len(lines) == 1 and "cannot write" in lines[0] and folder in lines[0],
               "expected one line naming %s, got %r" % (folder, err))


def case_replay(r):
    rec = r.record(frames=6, capture=r.path("live"))
    live = r.recorded_output
    expect(rec[0] == "plexo-recording 1\n" and rec[1] == "seed 99\n", "the recording starts %r" % rec[:2])
    # A key (C: the clipboard) added by hand at frame 3: the replay hands it over.
    lines = [l if not l.startswith("3 getevents") else "3 getevents 256,67,1\n" for l in rec]
    lines = [l for l in lines if not l.startswith("3 gettime")]
    lines.insert(lines.index("3 getevents 256,67,1\n") + 1, "3 gettime 1000.25\n")
    lines.insert(lines.index("3 gettime 1000.25\n") + 1, '3 getclipboard "from the \\"file\\" \\xe9"\n')
    edited = r.write("edited.txt", lines)
    status, out, err = r(PLEXO_REPLAY=edited, PLEXO_CAPTURE=r.path("edited"))
    expect(status == 0, "the edited replay ended with status %d" % status)
    expect("keys [67] at 3" in out and "clipboard %s" % [ord(c) for c in 'from the "file" \xe9'] in out,
           "the replay did not answer from the file")
    # Unedited, twice: the same lines and frames as the live run, and no sleep in between.
    plain = r.path("rec.txt")
    results = []
    for n in (1, 2):
        t0 = time.monotonic()
        status, out, err = r(PLEXO_REPLAY=plain, PLEXO_CAPTURE=r.path("replay%d" % n))
        results.append((status, out, time.monotonic() - t0))
        expect(status == 0 and "used up at frame 6" in err, "replay %d: status %d" % (n, status))
    expect(results[0][1] == results[1][1] == live, "the replays printed other lines than the live run")
    expect(r.frames("replay1") == r.frames("replay2") == r.frames("live") and len(r.frames("live")) == 6,
           "frames: live %d, replays %d and %d" % tuple(len(r.frames(x)) for x in ("live", "replay1", "replay2")))
    for name in r.frames("live"):
        for folder in ("replay1", "replay2"):
            expect(open(r.path(folder, name), "rb").read() == open(r.path("live", name), "rb").read(),
                   "%s/%s differs from the live run's" % (folder, name))


def case_replay_cut_short(r):
    rec = r.record(frames=8)
    cut = [l for l in rec if not l[0].isdigit() or int(l.split()[0]) < 4]
    status, out, err = r(PLEXO_REPLAY=r.write("cut.txt", cut), PLEXO_CAPTURE=r.path("cut"))
    expect(status == 0, "a recording cut short ended with status %d" % status)
    expect("used up at frame 4" in err and "drawn 4" in out and "drawn 5" not in out,
           "the run did not end where the recording does")
    expect(len(r.frames("cut")) == 4, "captured %d frames" % len(r.frames("cut")))


def case_replay_dropped_line(r):
    rec = r.record(frames=5)
    number = next(i for i, l in enumerate(rec) if l.startswith("2 gettime"))
    dropped = rec[:number] + rec[number + 1:]
    status, out, err = r(PLEXO_REPLAY=r.write("dropped.txt", dropped))
    want = "dropped.txt line %d holds getevents at frame 3, but the script asked for gettime at frame 2" % (number + 1)
    expect(status == 1 and want in err, "expected status 1 and %r" % want)
    expect("drawn 3" not in out, "the script went on past the mismatch")


def case_replay_other_version(r):
    rec = r.record(frames=2)
    for first, reason in (("plexo-recording 2\n", 'line 1 is "plexo-recording 2"'),
                          ("# no version\n", "not a recording this version")):
        status, out, err = r(PLEXO_REPLAY=r.write("other.txt", [first] + rec[1:]))
        expect(status == 1 and reason in err and "pair" not in out,
               "a recording of another version: status %d, stderr %r" % (status, err))
    status, out, err = r(PLEXO_REPLAY=r.path("missing.txt"))
    expect(status == 1 and "cannot read" in err and "missing.txt" in err, "a missing recording: %r" % err)


def case_rate(r):
    # Two frames at 2 per second: the third frame waits 500 ms after the second (the
    # adaptive rate would wait 71 ms). Only the lower bound is checked.
    status, out, err = r(PLEXO_RATE=2, PLEXO_FRAMES=3)
    expect(status == 0, "status %d" % status)
    times = [float(l.split()[2]) for l in out.splitlines() if l.startswith("drawn")]
    expect(len(times) == 3 and times[2] - times[1] >= 0.49, "frame times %s at PLEXO_RATE=2" % times)
    status, out, err = r(PLEXO_RATE=0, PLEXO_FRAMES=1)
    expect("PLEXO_RATE=0 ignored" in err, "PLEXO_RATE=0 was not refused: %r" % err)


def case_no_display(r):
    # Without a display and without PLEXO_HEADLESS the window cannot open: init_plexo returns
    # without a scene at once, instead of running invisibly.
    for display in (None, ":97"):
        status, out, err = r(headless=False, timeout=20, DISPLAY=display, WAYLAND_DISPLAY=None)
        expect(status == 0 and "no scene" in out and "drawn" not in out,
               "DISPLAY=%s: the script got a scene (status %d)" % (display, status))
        expect("XDG_RUNTIME_DIR" not in err, "a video driver complained: %r" % err)
        expect(err.count("plexo: no window: video did not start") == 1, "no reason given: %r" % err)
    status, out, err = r(headless=True, PLEXO_FRAMES=1, DISPLAY=None)
    expect(status == 0 and "drawn 1" in out, "PLEXO_HEADLESS=1 needs no display")


CASES = {name[5:]: f for name, f in globals().items() if name.startswith("case_")}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--plexo", required=True)
    ap.add_argument("--module-dir")
    ap.add_argument("--preload", help="LD_PRELOAD for the program (a sanitizer runtime for python3)")
    ap.add_argument("case", choices=sorted(CASES))
    a = ap.parse_args()
    if a.preload:
        os.environ["LD_PRELOAD"] = a.preload
        # What the uninstrumented python3 holds at its exit is not the module's to free.
        os.environ["ASAN_OPTIONS"] = os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
    top = tempfile.mkdtemp(prefix="plexo-replay-")
    try:
        plexo = shutil.which(a.plexo) if os.sep not in a.plexo else os.path.abspath(a.plexo)
        CASES[a.case](Runner(plexo, top, a.module_dir and os.path.abspath(a.module_dir)))
    except Failure as e:
        print("FAILED: %s" % e)
        return 1
    finally:
        if not os.environ.get("PLEXO_KEEP_TMP"):
            shutil.rmtree(top, ignore_errors=True)
    print("%s: passed" % a.case)
    return 0


if __name__ == "__main__":
    sys.exit(main())
