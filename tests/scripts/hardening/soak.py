# Soak: many frames of heavy drawing (sprites, polygons, a mesh, text, framed windows) with
# texture and font reloads every few hundred frames. Presents every 250th frame, so that the
# pacing does not set the length of the run. Resident memory is sampled every 1000 frames
# and must stop growing after the first frames.
# Arguments: [frames] (default 20000) [allowed growth in KiB] (default 2048; -1: not
# checked, for builds whose allocator holds freed memory back, as AddressSanitizer does).
from __future__ import print_function
import math, os, sys
sys.path.insert(0, os.getcwd())
import plexo
from plexo_testlib import *

frames = int(sys.argv[2]) if len(sys.argv) > 2 else 20000
allowed_growth = int(sys.argv[3]) if len(sys.argv) > 3 else 2048
W, H = 320, 240

def rss_kib():
    for line in open("/proc/self/status"):
        if line.startswith("VmRSS:"):
            return int(line.split()[1])
    return 0

plexo.init_plexo(1, W, H)
sh2d = plexo.getshader("shader2d")
shmul = plexo.getshader("shader2dmul")
shnormal = plexo.getshader("shadernormal")
images = ["rgba.png", "baseline.jpg", "true.bmp", "rgb.png"]
for i, name in enumerate(images):
    plexo.tx_load(i, name, i & 1)
plexo.fnt_init(0, "two.fnt")
text = "AB BA ABBA " * 6
samples = []
for f in range(frames):
    plexo.scn_clear(0x00101820 + (f & 0xff))
    for s in range(40):
        x = (f * 3 + s * 37) % (W + 40) - 20
        y = (f * 2 + s * 53) % (H + 40) - 20
        plexo.draw_sprite(s & 3, x, y, x + 32, y + 32, 0, 0, 9, 7, sh2d if s & 1 else shmul)
    a = f * 0.05
    quad = []
    for k in range(4):
        ang = a + k * math.pi / 2
        quad += [W / 2 + 70 * math.cos(ang), H / 2 + 70 * math.sin(ang), (k & 1) * 8, (k >> 1) * 6]
    plexo.draw_poly(f & 3, quad, sh2d)
    plexo.draw_mesh(1, [10, 10, 60, 12, 58, 70, 8, 66, 90, 40], [0, 0, 8, 0, 8, 6, 0, 6, 4, 3],
                    [0, 1, 2, -1, 0, 2, 3, -1, 1, 4, 2, -1], sh2d)
    plexo.draw_window(f % 3, 200, 140, 8, 5)
    plexo.fnt_textout(0, 4, 4, 0x00FFFFFF, 0, text)
    plexo.fnt_parout(0, 150, 10, 120, 0x00FFFF00, 0, text)
    if f % 300 == 299:
        plexo.tx_load((f // 300) % 4, images[(f // 300) % 4], 0)
        plexo.fnt_init(f % 10, "two.fnt")
        plexo.scn_background(images[(f // 300 + 1) % 4])
        plexo.scn_reset(1)
    if f % 250 == 0:
        plexo.getevents()
        plexo.flipbuffer(0)
    if f % 1000 == 999:
        samples.append(rss_kib())
        print("frame %6d  rss %7d KiB" % (f + 1, samples[-1]))

if len(samples) >= 4:
    growth = samples[-1] - samples[1]
    print("growth after frame 2000: %d KiB" % growth)
    assert allowed_growth < 0 or growth < allowed_growth, "resident memory keeps growing: %r" % samples
print("ok")
