#!/usr/bin/env python3
"""Plexo against its peers: runs every workload in Plexo and in each peer on this machine,
in one run, and prints one table (median of the timed batches after a warm-up), with the
machine's limit where one applies and the ratio Plexo / best peer. Writes the table to
OUT/results.csv and OUT/results.json and the final frame of every drawing run to
OUT/frames/<run>.png, and measures Plexo's start-up to the first presented frame and the
peak resident memory of the demo (or, while there is none, of the typical-frame script).

Every run is made once per round (at least three rounds); within a round the runs of one
workload follow each other, Plexo's beside its peers', in an order that rotates from round to
round. Figures are medians over the rounds with their spread (min-max); ratios are taken
round by round. After the timed rounds, W3, W5 and W6 are counted under callgrind
(instructions per item, Plexo and every peer variant), and the span routines' fast forms are
timed against their reference forms.

Usage: run.py --build BUILD_DIR [--out out/bench] [--budget 0.5] [--rounds 5] [--only W2,W5]
              [--no-counts] [--no-routines]
              [--callgrind RUN]   run one Plexo run under callgrind and print its hot spots
Needs an X server (the presentation workload opens windows): scripts/run-bench.sh starts
one with xvfb-run, and pygame (Debian's python3-pygame) for the Python peers and the font.
"""
import argparse
import concurrent.futures
import json
import os
import re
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
import bench_common as bc  # noqa: E402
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
        self.hosts = {"plexo": self.plexo, "plexo3": find_program(self.build, "plexo3")}
        self.texture_crc = None
        self.only = set()  # workloads to run (all when empty)
        self.results = {}  # run key -> [Result of each round]
        self.counts = {}   # run key -> (instructions per item, error)
        self.routines = None
        self.routine_cores = []

    # ---- set-up ------------------------------------------------------------------------

    def lay_out(self):
        for d in (self.work, self.frames):
            shutil.rmtree(d, ignore_errors=True)
        os.makedirs(os.path.join(self.work, "run"))
        os.makedirs(self.raw)
        self.texture_crc = "%08x" % assets.lay_out(self.work, find_program(self.build, "plexo-mkfont"))
        for w, h in bc.W6_SIZES[1:]:
            if self.wants("W6"):
                assets.write_background(os.path.join(self.work, "bg_%dx%d.png" % (w, h)), w, h)
        for name in os.listdir(WORKLOADS_DIR):
            if name.endswith(".py"):
                shutil.copy(os.path.join(WORKLOADS_DIR, name), self.work)
        shutil.copy(os.path.join(PEERS_DIR, "bench_common.py"), self.work)
        probe = find_program(self.build, "bench_probe.so")
        if probe:
            shutil.copy(probe, os.path.join(self.work, "shader.dll"))

    def wants(self, wid):
        return not self.only or wid in self.only

    def command(self, spec):
        """(argv, cwd) of a run, or a reason why it cannot run."""
        args = spec.args + ["budget=%g" % self.budget]
        if spec.kind == "plexo":
            host = self.hosts[spec.host]
            if not host:
                return "the %s program is not built" % spec.host
            if not os.path.exists(os.path.join(self.work, "shader.dll")):
                return "the probe library (shader.dll) is not built"
            return [host, spec.program] + args + (["frame=1"] if spec.frame else []), \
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

    def run_one(self, spec, core=None):
        cmd = self.command(spec)
        if isinstance(cmd, str):
            r = runner.Result(spec)
            r.error = cmd
            return r
        argv, cwd = cmd
        env = dict(self.env, **spec.env)
        if core is not None:
            with one_core_with_x_server(core) as pinned:
                if not pinned:
                    r = runner.Result(spec)
                    r.error = "no X server process to share a core with"
                    return r
                return self.run_on(spec, argv, cwd, env, {core})
        return self.run_on(spec, argv, cwd, env, None)

    def run_on(self, spec, argv, cwd, env, cpus):
        """One run, on the cores `cpus` (None: wherever the system puts it)."""
        if spec.kind == "plexo":
            # Each Plexo run starts with an empty texture cache, as a first run would: the
            # window skin's cached copy would otherwise be a lossy JPEG from the second run on.
            shutil.rmtree(os.path.join(self.work, "cache"), ignore_errors=True)
            r = runner.run(spec, argv, cwd, env, self.texture_crc,
                           os.path.join(self.work, "bench_frame.raw"),
                           os.path.join(self.raw, spec.key + ".raw"), cpus)
        else:
            r = runner.run(spec, argv, cwd, env, self.texture_crc, cpus=cpus)
        if r.frame_raw and os.path.exists(r.frame_raw):
            png = os.path.join(self.frames, spec.key + ".png")
            images.write_frame_png(png, images.read_frame(r.frame_raw))
            r.frame_png = os.path.relpath(png, self.out)
        return r

    def groups(self):
        """The runs to make, one group per workload row in the table's order (a run that
        serves several rows is made once, in the first; a Python 3 row's run joins the group
        of the Python 2 row before it)."""
        seen, groups = set(), []
        for row in plan.ROWS:
            if not self.wants(row.wid):
                continue
            keys = [k for k in [row.plexo, row.limit] + [k for ks in row.peers.values() for k in ks] + row.extra
                    if k and k not in seen]
            seen.update(keys)
            if keys and plan.RUN_BY_KEY[row.plexo].host == "plexo3" and groups:
                groups[-1] += keys  # beside the Python 2 run and the peers of the same row
            elif keys:
                groups.append(keys)
        return groups

    def run_all(self):
        """Every run once per round. Within a round a workload's runs follow each other, so
        that a passing load weighs on Plexo and its peers alike, and their order rotates from
        round to round, so that no program always runs first (or right after another). A
        group of one-core runs (plan.ONE_CORE_ROUNDS) gets one core for the round and more
        rounds."""
        groups = self.groups()
        one_core = [any(plan.RUN_BY_KEY[k].one_core for k in keys) for keys in groups]
        rounds = max([self.rounds] + [plan.ONE_CORE_ROUNDS for o in one_core if o])
        for round_no in range(rounds):
            chosen = [(keys, o) for keys, o in zip(groups, one_core)
                      if round_no < self.rounds or (o and round_no < plan.ONE_CORE_ROUNDS)]
            total = sum(len(g) for g, _ in chosen)
            i = 0
            for keys, o in chosen:
                core = quiet_core() if o else None
                k = round_no % len(keys)
                for key in keys[k:] + keys[:k]:
                    i += 1
                    t0 = time.perf_counter()
                    r = self.run_one(plan.RUN_BY_KEY[key], core)
                    self.results.setdefault(key, []).append(r)
                    what = r.error or "%s items/s over %d batches" % (report.fmt(r.rate()), len(r.timed()))
                    if core is not None:
                        what += ", on core %d with the X server" % core
                    print("[%d: %2d/%d] %-26s %5.1fs  %s" % (round_no + 1, i, total, key,
                                                            time.perf_counter() - t0, what), flush=True)
        for key, rounds in self.results.items():
            crcs = {r.final_crc() for r in rounds if not r.error}
            if len(crcs) > 1:
                rounds[-1].error = "the frame differs between rounds (%s)" % ", ".join(sorted(crcs))

    # ---- instructions per item under callgrind --------------------------------------------

    def count_one(self, key, batches):
        """Instructions of one run with `batches` timed batches and no frame checks, and the
        items of a batch."""
        spec = plan.RUN_BY_KEY[key]
        cmd = self.command(spec)
        if isinstance(cmd, str):
            return None, None, cmd
        argv, cwd = cmd
        argv = [a for a in argv if not a.startswith(("budget=", "frame="))] + [
            "budget=0", "batches=%d" % batches, "check=0"]
        outfile = os.path.join(self.out, "counts", "%s.%d.out" % (key, batches))
        env = dict(self.env, PYTHONHASHSEED="0", **spec.env)
        if spec.kind == "plexo":
            # A working folder of its own (links to the laid-out files) with the run folder
            # in it: the runs go side by side and each starts with no texture cache.
            own = os.path.join(self.out, "counts", "%s.%d" % (key, batches))
            shutil.rmtree(own, ignore_errors=True)
            cwd = os.path.join(own, "run")
            os.makedirs(cwd)
            for name in os.listdir(self.work):
                if os.path.isfile(os.path.join(self.work, name)):
                    os.symlink(os.path.join(self.work, name), os.path.join(own, name))
        p = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + outfile] + argv,
                           cwd=cwd, env=env, capture_output=True, timeout=1800)
        out = p.stdout.decode("latin-1")
        if spec.kind == "plexo":
            shutil.rmtree(own, ignore_errors=True)
        items = re.search(r"^batch 1 items (\d+)", out, re.M)
        if p.returncode != 0 or not items or not os.path.exists(outfile):
            err = (p.stderr.decode("latin-1").strip().splitlines() or ["no output"])[-1]
            return None, None, "exit %s: %s" % (p.returncode, err)
        total = None
        with open(outfile) as f:
            for line in f:
                if line.startswith(("summary:", "totals:")):
                    total = int(line.split()[1])
        os.remove(outfile)
        return total, int(items.group(1)), None if total else "no totals in the callgrind output"

    def count_all(self):
        """Instructions per item of every run of the rows plan.CALLGRIND_ROWS names: the
        difference between a run of three timed batches and one of one, over two batches'
        items, so that start-up and set-up drop out. The runs go side by side (the counts do
        not depend on the load), on all but one of the machine's cores."""
        if not shutil.which("valgrind"):
            self.counts = {None: (None, "valgrind is not installed")}
            return
        keys = []
        for row in plan.ROWS:
            if row.plexo in plan.CALLGRIND_ROWS and self.wants(row.wid):
                keys += [row.plexo] + [k for ks in row.peers.values() for k in ks]
        os.makedirs(os.path.join(self.out, "counts"), exist_ok=True)
        cores = len(os.sched_getaffinity(0)) if hasattr(os, "sched_getaffinity") else (os.cpu_count() or 2)
        workers = max(1, min(8, cores - 1))
        jobs = [(k, b) for k in keys for b in (1, 3)]
        t0 = time.perf_counter()
        with concurrent.futures.ThreadPoolExecutor(workers) as pool:
            got = dict(zip(jobs, pool.map(lambda kb: self.count_one(*kb), jobs)))
        for k in keys:
            (t1, n1, e1), (t3, n3, e3) = got[(k, 1)], got[(k, 3)]
            err = e1 or e3 or (None if n1 == n3 else "batches of different sizes")
            self.counts[k] = (None, err) if err else ((t3 - t1) / (2.0 * n1), None)
        print("[counts] %d runs under callgrind on %d cores: %.0fs" % (len(jobs), workers,
                                                                       time.perf_counter() - t0), flush=True)

    def count_lines(self):
        if not self.counts:
            return []
        if None in self.counts:
            return ["Instructions per item under callgrind: %s" % self.counts[None][1]]
        out = ["Instructions per item under callgrind (noise-free; run with 3 timed batches minus "
               "run with 1, over 2 batches' items):"]
        for row in plan.ROWS:
            if row.plexo not in plan.CALLGRIND_ROWS or row.plexo not in self.counts:
                continue
            mine = self.counts[row.plexo][0]
            item = row.unit.split("/")[0]
            item = item[1:] if item.startswith("M") else item
            out.append("  %s %s (per %s):" % (row.wid, row.label, item[:-1] if item.endswith("s") else item))
            for key in [row.plexo] + [k for ks in row.peers.values() for k in ks]:
                n, err = self.counts.get(key, (None, "not run"))
                ratio = " " if not (n and mine) or key == row.plexo else "  peer/Plexo %.2fx" % (n / mine)
                out.append("    %-22s %-44s %s%s" % (key, plan.RUN_BY_KEY[key].label,
                                                      err or "{:,.0f}".format(n), ratio))
        return out

    # ---- span routines, fast against reference ---------------------------------------------

    ROUTINE_ROUNDS = 7

    def time_routines(self):
        """Every span routine's fast form against its reference form on the same polygons
        (bench/raster): sprites at one texel per pixel (unit steps) and rotated quads
        (arbitrary steps). In rounds, as for the workloads: one raster_bench run a round, on
        the core that was idlest just before, which times each routine's fast form and then
        its reference form, next to each other, so that a burst of load on the machine falls
        on both alike. self.routines: key -> the rounds' times; self.routine_cores: the
        cores of the rounds."""
        exe = os.path.join(self.build, "bench", "raster", "raster_bench")
        if not os.path.exists(exe):
            self.routines = "bench/raster is not built (it needs Google Benchmark)"
            return
        times, self.routine_cores = {}, []
        for _ in range(self.ROUTINE_ROUNDS):
            core = quiet_core()
            self.routine_cores.append(core)
            p = subprocess.run([exe, "--benchmark_filter=BM_Routine/", "--benchmark_min_time=0.1",
                                "--benchmark_format=json"], capture_output=True, timeout=900,
                               preexec_fn=lambda: os.sched_setaffinity(0, {core}))
            try:
                doc = json.loads(p.stdout.decode("latin-1"))
            except ValueError:
                self.routines = "raster_bench failed: %s" % p.stderr.decode("latin-1").strip()[-200:]
                return
            for b in doc.get("benchmarks", []):
                m = re.match(r"BM_Routine/routine:(\d+)/fast:(\d)/work:(\d)$", b["name"])
                if m and b.get("run_type") == "iteration":
                    times.setdefault(tuple(int(g) for g in m.groups()), []).append(b["real_time"])
        self.routines = times

    def routine_lines(self):
        if self.routines is None:
            return []
        if isinstance(self.routines, str):
            return ["Span routines, fast / reference: " + self.routines]
        names = {0: "shadernormal", 1: "shaderlaut", 2: "shaderrumput", 5: "shaderfont",
                 6: "shaderprewindow", 7: "shader2dwindow", 8: "shader2dmul", 9: "shader2d",
                 10: "shader2dmulover", 12: "shaderkristal", 13: "shaderflat"}
        out = ["Span routines, fast / reference form (bench/raster, %d rounds, the two forms next to each other, "
               "on cores %s; the ratio round by round, its median [lowest-highest]; target >= 3x):"
               % (self.ROUTINE_ROUNDS, ", ".join(str(c) for c in self.routine_cores)),
               "  %-16s %-28s %-28s" % ("routine", "unit steps (sprites)", "arbitrary steps (quads)")]
        for sh in sorted({k[0] for k in self.routines}):
            cells = []
            for work in (0, 1):
                fast, ref = self.routines.get((sh, 1, work)), self.routines.get((sh, 0, work))
                if fast and ref:
                    q = [r / f for f, r in zip(fast, ref)]
                    m = statistics.median(q)
                    cells.append("%.2fx [%.2f-%.2f] %s" % (m, min(q), max(q), "met" if m >= 3 else "NOT MET"))
                else:
                    cells.append("-")
            out.append("  %-16s %-28s %-28s" % (names.get(sh, str(sh)), cells[0], cells[1]))
        return out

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
        r = (self.results.get("plexo.W6") or [None])[-1]
        if r and r.peak_rss_kib and not r.error:
            return r.peak_rss_kib, "w6_frame.py (the typical-frame workload; there is no demo yet)"
        return None, "no demo and no typical-frame run"

    # ---- pictures ------------------------------------------------------------------------

    def compare_frames(self, rows):
        """Notes on how each peer's final frame compares with Plexo's."""
        notes = {}
        cache = {}

        def frame(key):
            r = (self.results.get(key) or [None])[-1]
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


def quiet_core():
    """The core of this process's set that was idle the longest over a moment (/proc/stat)."""
    cores = sorted(os.sched_getaffinity(0))

    def idle():
        out = {}
        with open("/proc/stat") as f:
            for line in f:
                w = line.split()
                if w[0].startswith("cpu") and w[0] != "cpu":
                    out[int(w[0][3:])] = int(w[4]) + int(w[5])  # idle + iowait
        return out

    a = idle()
    time.sleep(0.3)
    b = idle()
    return max(cores, key=lambda c: (b.get(c, 0) - a.get(c, 0), -c))


def x_server_pid():
    """The X server of $DISPLAY (the one xvfb-run started), or None."""
    display = os.environ.get("DISPLAY", "")
    number = display[display.find(":"):].split(".")[0] if ":" in display else None
    if not number:
        return None
    for pid in os.listdir("/proc"):
        if not pid.isdigit():
            continue
        try:
            with open("/proc/%s/cmdline" % pid, "rb") as f:
                argv = f.read().decode("latin-1").split("\0")
        except OSError:
            continue
        if argv and os.path.basename(argv[0]) in ("Xvfb", "Xorg", "X") and number in argv[1:]:
            return int(pid)
    return None


class one_core_with_x_server:
    """Puts the X server on `core` for a run and back on its own cores afterwards; yields
    False when there is no X server process to move."""

    def __init__(self, core):
        self.core, self.pid, self.before = core, x_server_pid(), None

    def __enter__(self):
        if self.pid is None:
            return False
        try:
            self.before = os.sched_getaffinity(self.pid)
            os.sched_setaffinity(self.pid, {self.core})
        except OSError:
            return False
        return True

    def __exit__(self, *exc):
        if self.before:
            try:
                os.sched_setaffinity(self.pid, self.before)
            except OSError:
                pass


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
    # Five rounds by default: a burst of load on a shared machine that falls on two rounds
    # of three moves the median; of five it does not.
    ap.add_argument("--rounds", type=int, default=5, help="times every run is made (at least 3)")
    ap.add_argument("--no-counts", action="store_true", help="leave out the callgrind counts")
    ap.add_argument("--no-routines", action="store_true", help="leave out the span routines")
    ap.add_argument("--only", default="", help="comma-separated workloads, e.g. W2,W5")
    ap.add_argument("--callgrind", metavar="RUN", help="e.g. plexo.W4 or draw.W7")
    a = ap.parse_args()

    if a.rounds < 3:
        ap.error("--rounds must be at least 3 (a median and a spread need them)")
    b = Bench(a)
    b.only = {w.strip() for w in a.only.split(",") if w.strip()}
    try:
        b.lay_out()
    except (RuntimeError, OSError, subprocess.CalledProcessError) as e:
        sys.exit("bench: cannot lay out the workloads' files: %s" % e)
    if a.callgrind:
        b.callgrind(a.callgrind)
        return 0
    b.run_all()
    if not a.no_counts:
        b.count_all()
    if not a.no_routines and not b.only:
        b.time_routines()
    rows = [report.RowResult(r, b.results) for r in plan.ROWS if b.wants(r.wid)]
    startup, startup_error = b.startup()
    memory, memory_what = b.peak_memory()
    notes = b.compare_frames(rows)

    print()
    print("Figures: median over %d rounds [slowest-fastest round]; Plexo/it: the ratio round by "
          "round; a target is met when the median ratio reaches it. W8: %d rounds, each run on "
          "one core with the X server." % (a.rounds, max(a.rounds, plan.ONE_CORE_ROUNDS)))
    print("\n".join(report.table_lines(rows, lambda k: plan.RUN_BY_KEY[k].label)))
    print()
    for line in b.count_lines() + [""] + b.routine_lines():
        print(line)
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
                    "%s %s" % (plan.RUN_BY_KEY[k].label, report.spread_text(f)) for k, f in rr.variants[col])))
        if r.limit:
            lines.append("limit: %s" % plan.RUN_BY_KEY[r.limit].label)
        for k, f in rr.extra:
            lines.append("reference: %s %s" % (plan.RUN_BY_KEY[k].label, report.spread_text(f)))
        if id(rr) in notes:
            lines.append(notes[id(rr)])
        if r.pixels and rr.plexo:
            base = next((x for x in rows if x.row.pixels == bc.FRAME_W * bc.FRAME_H and x.plexo), None)
            if base and base is not rr:
                grow = report.median(base.plexo) / report.median(rr.plexo)
                px = float(r.pixels) / base.row.pixels
                lines.append("frame time %.2fx the 640x480 one for %.2fx the pixels: %s" % (
                    grow, px, "grows no faster than the pixel count" if grow <= px else "GROWS FASTER"))
        lines += ["error: " + e for e in rr.errors]
        if lines:
            print("  %s %s:" % (r.wid, r.label))
            for line in lines:
                print("    " + line)

    os.makedirs(b.out, exist_ok=True)
    report.write_csv(os.path.join(b.out, "results.csv"), rows, b.results)
    report.write_json(os.path.join(b.out, "results.json"), rows, b.results, {
        "machine": machine(), "budget_seconds": a.budget, "rounds": a.rounds,
        "instructions_per_item": {k: v for k, (v, _) in b.counts.items() if k},
        "routines_ns": {"%d/%d/%d" % k: statistics.median(v) for k, v in b.routines.items()}
        if isinstance(b.routines, dict) else None,
        "startup_seconds": startup, "startup_error": startup_error,
        "peak_rss_kib": memory, "peak_rss_of": memory_what,
    })
    print()
    print("Written: %s, %s, frames in %s" % (os.path.join(b.out, "results.csv"),
                                             os.path.join(b.out, "results.json"), b.frames))
    return 0


if __name__ == "__main__":
    sys.exit(main())
