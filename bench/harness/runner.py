"""Runs one benchmark program and reads what it printed (the lines of bench_common.h)."""
import os
import shutil
import statistics
import subprocess
import time


class Result:
    def __init__(self, spec):
        self.spec = spec
        self.status = None        # exit status; None when the program could not start
        self.error = None         # why there is no figure
        self.texture = None       # the texture CRC the program printed
        self.batches = []         # (items, seconds), batch 0 being the warm-up
        self.crcs = []            # frame CRC after each batch
        self.frame_raw = None     # the dumped final frame
        self.frame_png = None
        self.peak_rss_kib = None
        self.wall_seconds = None
        self.notes = []           # e.g. the window size W8 got
        self.stdout = ""
        self.stderr = ""

    def timed(self):
        return self.batches[1:]

    def rate(self):
        """Items per second: the batch's items over the median time of the timed batches."""
        t = self.timed()
        if self.error or not t:
            return None
        return t[0][0] / statistics.median(s for _, s in t)

    def final_crc(self):
        return self.crcs[-1] if self.crcs else None


def parse(result, text):
    for line in text.splitlines():
        w = line.split()
        if not w:
            continue
        if w[0] == "texture" and len(w) == 2:
            result.texture = w[1]
        elif w[0] == "batch" and len(w) == 6:
            result.batches.append((int(w[3]), float(w[5])))
        elif w[0] == "crc" and len(w) == 2:
            result.crcs.append(w[1])
        elif w[0] == "frame" and len(w) == 2:
            result.frame_raw = w[1]
        elif w[0] in ("window", "zoom"):
            result.notes.append(line.strip())


def execute(cmd, cwd, env=None, timeout=180, cpus=None):
    """Runs cmd to its end; returns (status, stdout, stderr, peak RSS in KiB, wall seconds).
    Output goes to files (no pipe can fill) and the child is reaped with wait4 so that its
    own peak resident memory is known. cpus: the cores the child runs on (None: any)."""
    out_path = os.path.join(cwd, ".bench-stdout")
    err_path = os.path.join(cwd, ".bench-stderr")
    with open(out_path, "wb") as out, open(err_path, "wb") as err:
        t0 = time.perf_counter()
        pin = (lambda: os.sched_setaffinity(0, cpus)) if cpus else None
        p = subprocess.Popen(cmd, cwd=cwd, env=env, stdout=out, stderr=err, stdin=subprocess.DEVNULL,
                             preexec_fn=pin)
        deadline = t0 + timeout
        status, rss = None, None
        while True:
            pid, raw, usage = os.wait4(p.pid, os.WNOHANG)
            if pid == p.pid:
                status = os.waitstatus_to_exitcode(raw)
                rss = usage.ru_maxrss
                break
            if time.perf_counter() > deadline:
                p.kill()
                _, raw, usage = os.wait4(p.pid, 0)
                status, rss = "timeout", usage.ru_maxrss
                break
            time.sleep(0.005)
        p.returncode = status if isinstance(status, int) else -9
        wall = time.perf_counter() - t0
    with open(out_path, "rb") as f:
        stdout = f.read().decode("latin-1")
    with open(err_path, "rb") as f:
        stderr = f.read().decode("latin-1")
    os.remove(out_path)
    os.remove(err_path)
    return status, stdout, stderr, rss, wall


def run(spec, cmd, cwd, env, expect_texture, dump_from=None, dump_to=None, cpus=None):
    """Runs one spec and checks it: a clean exit, the expected texture, at least two timed
    batches, the same frame CRC after every batch. dump_from is where the program writes
    its frame when it cannot be told (the probe's fixed name); it is moved to dump_to.
    cpus: the cores it runs on (None: any)."""
    r = Result(spec)
    if dump_from and os.path.exists(dump_from):
        os.remove(dump_from)
    try:
        r.status, r.stdout, r.stderr, r.peak_rss_kib, r.wall_seconds = execute(cmd, cwd, env, cpus=cpus)
    except OSError as e:
        r.error = "cannot start: %s" % e
        return r
    parse(r, r.stdout)
    if r.frame_raw and dump_from and dump_to and os.path.exists(dump_from):
        shutil.move(dump_from, dump_to)
        r.frame_raw = dump_to
    if r.status != 0:
        tail = (r.stderr.strip().splitlines() or ["no output"])[-1]
        r.error = "exit status %s: %s" % (r.status, tail)
    elif len(r.batches) < 2:
        r.error = "no timed batch"
    elif len(r.crcs) != len(r.batches):
        r.error = "%d batches but %d frame checks" % (len(r.batches), len(r.crcs))
    elif len(set(r.crcs)) != 1:
        r.error = "the frame differs between batches (%s)" % ", ".join(sorted(set(r.crcs)))
    elif "none" in r.crcs:
        r.error = "the probe found no frame"
    elif expect_texture and r.texture != expect_texture:
        r.error = "texture CRC %s, expected %s" % (r.texture, expect_texture)
    return r
