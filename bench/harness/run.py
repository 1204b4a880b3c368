#!/usr/bin/env python3
"""Plexo against its peers: runs every workload in Plexo and in each peer on this machine,
in one run, and prints one table (median of the timed batches after a warm-up), with the
machine's limit where one applies and the ratio Plexo / best peer. Writes the table to
OUT/results.csv and OUT/results.json and the final frame of every drawing run to
OUT/frames/<run>.png, and measures Plexo's start-up to the first presented frame and the
peak resident memory of the demo (or, while there is none, of the typical-frame script).

Usage: run.py --build BUILD_DIR [--out out/bench] [--budget 0.5] [--rounds 2] [--only W2,W5]
              [--callgrind RUN]   run one Plexo run under callgrind and print its hot spots
Needs an X server (the presentation workload opens windows): scripts/run-bench.sh starts
one with xvfb-run, and pygame (Debian's python3-pygame) for the Python peers and the font.
"""
import argparse
import os
import platform
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
PEERS_DIR = os.path.join(ROOT, "bench", "peers")
WORKLOADS_DIR = os.path.join(ROOT, "bench", "workloads")
sys.path.insert(0, PEERS_DIR)
sys.path.insert(0, os.path.join(ROOT, "tests", "scripts", "lib"))  # plexo_drivelib

import assets  # noqa: E402
import plexo_drivelib as images  # noqa: E402
import plan  # noqa: E402
import report  # noqa: E402
import runner  # noqa: E402

PYTHON3_FOR_PYGAME = "/usr/bin/python3"  # Debian's, where python3-pygame lives


def find_program(build, name):
    """The built program `name`: the plexo program at the top of the build folder, the
    drivers and the probe in bench/workloads, the C peers in bench/peers, the font maker."""
    for folder in ("", "bench/workloads", "bench/peers", "tools/mkfont"):
        path = os.path.join(build, folder, name)
        if os.path.isfile(path):
            return os.path.abspath(path)
    return None


class Bench:
    def __init__(self, args):
        self.build = os.path.abspath(args.build)
        self.out = os.path.abspath(args.out)
        self.budget = args.budget
        self.rounds = args.rounds
        self.work = os.path.join(self.out, "work")
        self.frames = os.path.join(self.out, "frames")
        self.raw = os.path.join(self.frames, "raw")
        self.env = dict(os.environ, PYGAME_HIDE_SUPPORT_PROMPT="1")
        self.plexo = find_program(self.build, "plexo")
        self.texture_crc = None
        self.results = {}

    # ---- set-up ------------------------------------------------------------------------

    def lay_out(self):
        for d in (self.work, self.frames):
            shutil.rmtree(d, ignore_errors=True)
        os.makedirs(os.path.join(self.work, "run"))
        os.makedirs(self.raw)
        self.texture_crc = "%08x" % assets.lay_out(self.work, find_program(self.build, "plexo-mkfont"))
        for name in os.listdir(WORKLOADS_DIR):
            if name.endswith(".py"):
                shutil.copy(os.path.join(WORKLOADS_DIR, name), self.work)
        shutil.copy(os.path.join(PEERS_DIR, "bench_common.py"), self.work)
        probe = find_program(self.build, "bench_probe.so")
        if probe:
            shutil.copy(probe, os.path.join(self.work, "shader.dll"))

    def command(self, spec):
        """(argv, cwd) of a run, or a reason why it cannot run."""
        args = spec.args + ["budget=%g" % self.budget]
        if spec.kind == "plexo":
            if not self.plexo:
                return "the plexo program is not built"
            if not os.path.exists(os.path.join(self.work, "shader.dll")):
                return "the probe library (shader.dll) is not built"
            return [self.plexo, spec.program] + args + (["frame=1"] if spec.frame else []), \
                os.path.join(self.work, "run")
        frame = ["frame=" + os.path.join(self.raw, spec.key + ".raw")] if spec.frame else []
        if spec.kind == "pygame":
            return [PYTHON3_FOR_PYGAME, os.path.join(PEERS_DIR, spec.program)] + args + frame, self.work
        exe = find_program(self.build, spec.program)
        if not exe:
            return "%s is not built" % spec.program
        if spec.program == "bench_draw":
            args.append("texture=" + os.path.join(self.work, "tex.png"))
        return [exe] + args + frame, self.work

    # ---- runs --------------------------------------------------------------------------

    def run_one(self, spec):
        cmd = self.command(spec)
        if isinstance(cmd, str):
            r = runner.Result(spec)
            r.error = cmd
            return r
        argv, cwd = cmd
        if spec.kind == "plexo":
            # Each Plexo run starts with an empty texture cache, as a first run would: the
            # window skin's cached copy would otherwise be a lossy JPEG from the second run on.
            shutil.rmtree(os.path.join(self.work, "cache"), ignore_errors=True)
            r = runner.run(spec, argv, cwd, self.env, self.texture_crc,
                           os.path.join(self.work, "bench_frame.raw"),
                           os.path.join(self.raw, spec.key + ".raw"))
        else:
            r = runner.run(spec, argv, cwd, self.env, self.texture_crc)
        if r.frame_raw and os.path.exists(r.frame_raw):
            png = os.path.join(self.frames, spec.key + ".png")
            images.write_frame_png(png, images.read_frame(r.frame_raw))
            r.frame_png = os.path.relpath(png, self.out)
        return r

    def run_all(self, only):
        keys = []
        for row in plan.ROWS:
            if only and row.wid not in only:
                continue
            for k in [row.plexo, row.limit] + [k for ks in row.peers.values() for k in ks] + row.extra:
                if k and k not in keys:
                    keys.append(k)
        # Every run is made `rounds` times, one round after the other, so that a passing
        # load on the machine weighs on several programs rather than one; a run's figure
        # is the median over the timed batches of all its rounds.
        for round_no in range(1, self.rounds + 1):
            for i, key in enumerate(keys):
                spec = plan.RUN_BY_KEY[key]
                t0 = time.perf_counter()
                r = self.run_one(spec)
                if key in self.results:
                    r = runner.merge(self.results[key], r)
                self.results[key] = r
                what = r.error or "%s items/s over %d batches" % (report.fmt(r.rate()), len(r.timed()))
                print("[%d: %2d/%d] %-22s %5.1fs  %s" % (round_no, i + 1, len(keys), key,
                                                        time.perf_counter() - t0, what), flush=True)

    # ---- start-up and memory ------------------------------------------------------------

    def startup(self, runs=5):
        """Seconds from starting plexo to the line its script prints after the first
        flipbuffer returned: median of `runs` after one warm-up (which fills the cache)."""
        if not self.plexo:
            return None, "the plexo program is not built"
        times = []
        for i in range(runs + 1):
            t0 = time.perf_counter()
            p = subprocess.Popen([self.plexo, "startup.py"], cwd=os.path.join(self.work, "run"),
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=self.env)
            seen = None
            for line in p.stdout:
                if line.strip() == b"presented":
                    seen = time.perf_counter() - t0
                    break
            _, err = p.communicate(timeout=60)
            if seen is None or p.returncode != 0:
                return None, "startup.py: exit %s %s" % (p.returncode, err.decode("latin-1").strip()[-200:])
            if i > 0:
                times.append(seen)
        return statistics.median(times), None

    def peak_memory(self, seconds=4.0):
        """(KiB, what was measured): the demo as `make demo` runs it (the one assembled in the
        build folder, else the source folder's), for a few seconds; while there is no demo,
        the typical-frame workload."""
        for folder in (os.path.join(self.build, "demo"), os.path.join(ROOT, "demo")):
            if os.path.exists(os.path.join(folder, "main.py")) and self.plexo:
                break
        else:
            folder = None
        if folder:
            start = os.path.join(folder, "run")
            made = not os.path.isdir(start)
            os.makedirs(start, exist_ok=True)
            p = subprocess.Popen([self.plexo], cwd=start, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.PIPE, env=self.env)
            t0 = time.perf_counter()
            status = None
            while time.perf_counter() - t0 < seconds:
                pid, raw, usage = os.wait4(p.pid, os.WNOHANG)
                if pid == p.pid:
                    status = os.waitstatus_to_exitcode(raw)
                    break
                time.sleep(0.05)
            if status is None:
                p.terminate()
                _, _, usage = os.wait4(p.pid, 0)
            p.returncode = 0
            err = p.stderr.read().decode("latin-1").strip()
            p.stderr.close()
            if made:
                shutil.rmtree(start, ignore_errors=True)
            what = os.path.relpath(os.path.join(folder, "main.py"), ROOT)
            if status is not None:
                return None, "%s ended after %.1f s with status %s: %s" % (
                    what, time.perf_counter() - t0, status, err.splitlines()[-1] if err else "")
            return usage.ru_maxrss, "%s, %g s of running" % (what, seconds)
        r = self.results.get("plexo.W6")
        if r and r.peak_rss_kib and not r.error:
            return r.peak_rss_kib, "w6_frame.py (the typical-frame workload; there is no demo yet)"
        return None, "no demo and no typical-frame run"

    # ---- pictures ------------------------------------------------------------------------

    def compare_frames(self, rows):
        """Notes on how each peer's final frame compares with Plexo's."""
        notes = {}
        cache = {}

        def frame(key):
            r = self.results.get(key)
            if not r or r.error or not r.frame_raw or not os.path.exists(r.frame_raw):
                return None
            if key not in cache:
                cache[key] = images.read_frame(r.frame_raw)
            return cache[key]

        for row in rows:
            mine = frame(row.row.plexo)
            if mine is None:
                continue
            parts = []
            for col in plan.PEER_COLUMNS:
                for key in row.row.peers.get(col, []):
                    other = frame(key)
                    if other is None:
                        continue
                    if other.data == mine.data:
                        parts.append("%s identical" % key)
                        continue
                    d = images.difference(mine, other)
                    parts.append("%s differs in %.1f%% of pixels (%.1f%% by more than 16)" %
                                 (key, 100 * d[0], 100 * d[1]) if d else "%s has another size" % key)
            if parts:
                notes[id(row)] = "frames vs %s: %s" % (row.row.plexo, "; ".join(parts))
        return notes

    # ---- callgrind -----------------------------------------------------------------------

    def callgrind(self, key):
        spec = plan.RUN_BY_KEY[key]
        cmd = self.command(spec)
        if isinstance(cmd, str):
            sys.exit(cmd)
        argv, cwd = cmd
        argv = [a for a in argv if not a.startswith("budget=") and not a.startswith("frame=")] + ["budget=0"]
        outfile = os.path.join(self.out, "callgrind.%s.out" % key)
        subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + outfile] + argv,
                       cwd=cwd, env=self.env, check=False)
        subprocess.run(["callgrind_annotate", "--inclusive=no", outfile], check=False)


def machine():
    cpu = "unknown"
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    cpu = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass

    def version(pkg):
        try:
            return subprocess.run(["pkg-config", "--modversion", pkg], capture_output=True,
                                  text=True).stdout.strip() or None
        except OSError:
            return None

    return {"cpu": cpu, "cores": os.cpu_count(), "kernel": platform.release(),
            "date": time.strftime("%Y-%m-%d %H:%M:%S"),
            "sdl2": version("sdl2"), "sdl2_ttf": version("SDL2_ttf"), "allegro": version("allegro")}


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--build", required=True)
    ap.add_argument("--out", default=os.path.join(ROOT, "out", "bench"))
    ap.add_argument("--budget", type=float, default=0.5, help="seconds of timed batches per run")
    ap.add_argument("--rounds", type=int, default=2, help="times every run is made")
    ap.add_argument("--only", default="", help="comma-separated workloads, e.g. W2,W5")
    ap.add_argument("--callgrind", metavar="RUN", help="e.g. plexo.W4 or draw.W7")
    a = ap.parse_args()

    b = Bench(a)
    try:
        b.lay_out()
    except (RuntimeError, OSError, subprocess.CalledProcessError) as e:
        sys.exit("bench: cannot lay out the workloads' files: %s" % e)
    if a.callgrind:
        b.callgrind(a.callgrind)
        return 0
    only = {w.strip() for w in a.only.split(",") if w.strip()}
    b.run_all(only)
    rows = [report.RowResult(r, b.results) for r in plan.ROWS if not only or r.wid in only]
    startup, startup_error = b.startup()
    memory, memory_what = b.peak_memory()
    notes = b.compare_frames(rows)

    print()
    print("\n".join(report.table_lines(rows)))
    print()
    print("Plexo start-up to the first presented frame: %s" %
          ("%.1f ms (median of 5)" % (1000 * startup) if startup is not None else startup_error))
    print("Peak resident memory: %s" % ("%.1f MiB, %s" % (memory / 1024, memory_what) if memory else memory_what))
    print()
    print("Notes:")
    for rr in rows:
        r = rr.row
        lines = []
        for col in plan.PEER_COLUMNS:
            if len(rr.variants[col]) > 1:
                lines.append("%s variants: %s" % (col, ", ".join(
                    "%s %s" % (plan.RUN_BY_KEY[k].label, report.fmt(f)) for k, f in rr.variants[col])))
        if r.limit:
            lines.append("limit: %s" % plan.RUN_BY_KEY[r.limit].label)
        for k, f in rr.extra:
            lines.append("reference: %s %s" % (plan.RUN_BY_KEY[k].label, report.fmt(f)))
        if id(rr) in notes:
            lines.append(notes[id(rr)])
        lines += ["error: " + e for e in rr.errors]
        if lines:
            print("  %s %s:" % (r.wid, r.label))
            for line in lines:
                print("    " + line)

    os.makedirs(b.out, exist_ok=True)
    report.write_csv(os.path.join(b.out, "results.csv"), rows, b.results)
    report.write_json(os.path.join(b.out, "results.json"), rows, b.results, {
        "machine": machine(), "budget_seconds": a.budget, "rounds": a.rounds,
        "startup_seconds": startup, "startup_error": startup_error,
        "peak_rss_kib": memory, "peak_rss_of": memory_what,
    })
    print()
    print("Written: %s, %s, frames in %s" % (os.path.join(b.out, "results.csv"),
                                             os.path.join(b.out, "results.json"), b.frames))
    return 0


if __name__ == "__main__":
    sys.exit(main())
