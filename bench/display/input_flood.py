# input_flood.py -- the cost of one message pump after a flood of queued key presses.
# Run inside plexo under an X server of its own (the keys go to whatever has the focus):
#   cd build && mkdir -p run && cd run && \
#     xvfb-run -a -s "-screen 0 640x480x24 -nolisten tcp" ../plexo ../bench/display/input_flood.py [N ...]
# For each N (default 10000 30000 100000): N presses and releases of "a" are sent through
# XTest from a second connection while the script does not pump, then flipbuffer takes
# them in. Prints N, the seconds of the first flipbuffer and of all of them until the flood
# is taken in, and the events getevents returned (the ring keeps 255 per frame).
from __future__ import print_function
import ctypes
import sys
import time

import plexo

x11 = ctypes.CDLL("libX11.so.6")
xtst = ctypes.CDLL("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XFlush.argtypes = [ctypes.c_void_p]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                      ctypes.c_int, ctypes.c_ulong]

counts = [int(a) for a in sys.argv[2:]]  # argv: program, script, counts or [10000, 30000, 100000]
plexo.init_plexo(1, 320, 240, [], "input flood")
display = x11.XOpenDisplay(None)
xtst.XTestFakeMotionEvent(display, -1, 320, 240, 0)  # the pointer over the window: its focus
key = x11.XKeysymToKeycode(display, 0x61)  # XK_a
for _ in range(20):
    plexo.flipbuffer(0)
plexo.getevents()

for n in counts:
    for k in range(n):
        xtst.XTestFakeKeyEvent(display, key, 1, 0)
        xtst.XTestFakeKeyEvent(display, key, 0, 0)
        if k % 1000 == 999:
            x11.XFlush(display)
    x11.XSync(display, 0)
    time.sleep(0.5)
    # The server hands the events over as the program reads them, so one pump may not see
    # them all: frames are shown until two in a row bring nothing.
    first, total, frames, events, quiet = None, 0.0, 0, 0, 0
    while quiet < 2:
        start = time.time()
        plexo.flipbuffer(0)
        seconds = time.time() - start
        got = len(plexo.getevents())
        first = seconds if first is None else first
        total += seconds
        frames += 1
        events += got
        quiet = quiet + 1 if got == 0 else 0
    print("%7d presses: first flipbuffer %.3f s, %d flipbuffers %.3f s in all, %d events"
          % (n, first, frames, total, events))
    sys.stdout.flush()
