# A flood of queued key presses (sent while the script does not pump) is cut down before it
# is translated: what reaches getevents is still the newest input, in order, ending with the
# last key; a Shift pressed before the flood and held through it still makes the last key a
# capital; the window's own notices are kept; frames go on as before.
from __future__ import print_function
import ctypes
import os, sys
sys.path.insert(0, os.getcwd())  # the helpers lie beside the script
import plexo
import plexo_testlib as testlib

TITLE = "plexo-display-flood"
WM_KEYDOWN, WM_KEYUP, WM_CHAR = 0x100, 0x101, 0x102
PRESSES = 5000

x11 = ctypes.CDLL("libX11.so.6")
xtst = ctypes.CDLL("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

plexo.init_plexo(1, 160, 120, [], TITLE)
window = testlib.find_window(TITLE)
assert window, "no X window named %r" % TITLE
display = x11.XOpenDisplay(None)
x11.XSetInputFocus(display, window, 1, 0)  # RevertToPointerRoot, CurrentTime
x11.XSync(display, 0)
testlib.pump_until(lambda events: any(e[0] == 0x7 for e in events))  # WM_SETFOCUS

def key(sym, down):
    xtst.XTestFakeKeyEvent(display, x11.XKeysymToKeycode(display, sym), down, 0)

XK_a, XK_b, XK_shift = 0x61, 0x62, 0xFFE1
key(XK_shift, 1)
for k in range(PRESSES):
    key(XK_a, 1)
    key(XK_a, 0)
    if k % 500 == 499:
        x11.XFlush(display)
key(XK_b, 1)
key(XK_b, 0)
key(XK_shift, 0)
x11.XSync(display, 0)

events = []
while not any(e[0] == WM_KEYUP and e[1] == 0x10 for e in events):  # the Shift release
    plexo.flipbuffer(0)
    events.extend(plexo.getevents())
    assert len(events) < 4 * PRESSES, "more messages than the flood could leave: %r" % events[-20:]

keys = [e[:2] for e in events if e[0] in (WM_KEYDOWN, WM_KEYUP, WM_CHAR)]
# The end of the flood as it was sent: a, then the capital B, then Shift let go.
assert keys[-7:] == [[WM_KEYDOWN, 0x41], [WM_CHAR, ord("A")], [WM_KEYUP, 0x41],
                     [WM_KEYDOWN, 0x42], [WM_CHAR, ord("B")], [WM_KEYUP, 0x42],
                     [WM_KEYUP, 0x10]], keys[-7:]
# Every "a" kept is a whole press: a key-down and its character, in that order (a release
# followed at once by the next press is an auto-repeat to SDL and brings no key-up).
a_keys = [k for k in keys if k[1] in (0x41, ord("A")) and k[0] != WM_KEYUP]
start = 0 if a_keys[0][0] == WM_KEYDOWN else 1
for i, k in enumerate(a_keys):
    assert k[0] == [WM_KEYDOWN, WM_CHAR][(start + i) % 2], (i, a_keys[max(0, i - 3):i + 3])
assert len(a_keys) >= 2 * 80, len(a_keys)  # at least as many as the ring holds

# Frames and the window's own messages go on.
plexo.scn_clear(0x204060)
plexo.flipbuffer(0)
print("ok")
