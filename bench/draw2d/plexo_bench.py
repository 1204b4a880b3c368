# plexo_bench.py
# What Plexo's 2D workload scripts share (Python 2, run inside plexo): bench_common from the
# peers' folder, the texture written as a PNG and loaded, the frame read back from the
# window (the script has no other way to see it), and the batch loop with the output lines
# of bench_common.h.
import os
import struct
import subprocess
import sys
import tempfile
import time
import zlib

HERE = os.path.dirname(os.path.abspath(sys.argv[1]))  # argv: program, script, arguments
sys.path.insert(0, os.path.join(HERE, "..", "peers"))
import bench_common as bc  # noqa: E402

import plexo  # noqa: E402


def png_bytes(fn, w, h):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    rows = []
    for y in range(h):
        row = bytearray(1 + 3 * w)
        for x in range(w):
            c = fn(x, y)
            row[1 + 3 * x] = (c >> 16) & 0xFF
            row[2 + 3 * x] = (c >> 8) & 0xFF
            row[3 + 3 * x] = c & 0xFF
        rows.append(str(row))
    ihdr = struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)
    return "\x89PNG\r\n\x1a\n" + chunk("IHDR", ihdr) + chunk("IDAT", zlib.compress("".join(rows))) + chunk("IEND", "")


def load_texture(tx):
    """The shared 512 x 512 texture into texture tx (a PNG without alpha keeps the key
    texels 0x00FF00FF exact); prints its CRC."""
    folder = tempfile.mkdtemp(prefix="plexo-bench-")
    path = os.path.join(folder, "texture.png")
    f = open(path, "wb")
    f.write(png_bytes(bc.texel, bc.TEX_SIZE, bc.TEX_SIZE))
    f.close()
    plexo.tx_load(tx, path, 1)
    os.remove(path)
    os.rmdir(folder)
    print "texture %08x" % bc.crc(bc.texture_bytes())


def frame_crc(title):
    """CRC of the frame as the window shows it (xwd of the window named title)."""
    plexo.flipbuffer(0)
    plexo.flipbuffer(0)
    p = subprocess.Popen(["xwd", "-silent", "-name", title], stdout=subprocess.PIPE)
    out = p.communicate()[0]
    if p.returncode != 0:
        return 0
    head = struct.unpack(">25I", out[:100])
    header_size, width, height, bpl, ncolors = head[0], head[4], head[5], head[12], head[19]
    at = header_size + ncolors * 12
    c = 0
    for y in range(height):
        row = bytearray(out[at + y * bpl:at + y * bpl + width * 4])
        row[3::4] = "\x00" * width
        c = zlib.crc32(str(row), c)
    return c & 0xFFFFFFFF


def run_batches(prepare, work, check, items, budget):
    """Batch 0 is the warm-up; returns the seconds of the timed batches."""
    times = []
    n = 0
    i = 0
    while i <= n:
        prepare()
        t0 = time.time()
        work()
        t = time.time() - t0
        print "batch %d items %d seconds %.9f" % (i, items, t)
        print "crc %08x" % check()
        sys.stdout.flush()
        if i == 0:
            n = bc.batch_count(t, budget)
        else:
            times.append(t)
        i += 1
    return times


def report(name, unit, items, seconds):
    print "%s: %.0f %s per second (best batch), %.0f (median)" % (
        name, items / min(seconds), unit, items / sorted(seconds)[len(seconds) // 2])
