# The window seen from outside: its client area is the frame and is centred on the screen,
# the frame is what the screen shows (also stretched by the zoom shortcuts), the first
# messages are those of the window's creation, and the zoom shortcuts are no input.
from __future__ import print_function
import os, sys
sys.path.insert(0, os.getcwd())  # the helpers lie beside the script
import plexo
import plexo_testlib as testlib

TITLE = "plexo-display-window"
W, H = 320, 240

plexo.init_plexo(1, W, H, [], TITLE)
first = plexo.getevents()
assert first and first[0] == [1, 0, 0], first  # WM_CREATE leads
window = testlib.find_window(TITLE)
assert window, "no X window named %r" % TITLE
sw, sh = testlib.screen_size()


def centred(width, height):
    return ((sw - width) >> 1, (sh - height) >> 1, width, height)


def show(clear=None):
    if clear is None:
        plexo.scn_reset(1)  # the quadrant background
    else:
        plexo.scn_clear(clear)
    plexo.flipbuffer(0)
    plexo.flipbuffer(0)


def expect_shot(expected, what):
    shot = testlib.shot_of_client(window)
    bad = shot.mismatches(expected)
    assert not bad, "%s: %dx%d shows %r" % (what, shot.width, shot.height, bad)


rect = testlib.client_rect(window)
assert rect == centred(W, H), (rect, centred(W, H))

testlib.write_quadrant_bmp("quadrants.bmp", W, H)
plexo.scn_background("quadrants.bmp")
show()
expect_shot(lambda x, y: testlib.quadrant(x, y, W, H), "the frame")
for colour in (0x3366CC, 0xFFFFFF, 0x000001):
    show(colour)
    expect_shot(lambda x, y: colour, "cleared to %06X" % colour)

# Zoom C, A, then B: without a window manager the outer size is the client size, so the
# client area becomes 3/2, 1/2 and 1 times the frame, centred each time. The frame's every
# pixel has a colour of its own, so each screen pixel shows which frame pixel it took.
testlib.write("coordinates.bmp", testlib.bmp(W, H, testlib.coordinates))
plexo.scn_background("coordinates.bmp")
events = []
for keys, width, height in (("ctrl+3", 480, 360), ("ctrl+1", 160, 120), ("ctrl+2", W, H)):
    testlib.xdotool("key", keys)
    rect, seen = testlib.wait_for_client(window, width, height)
    events.extend(seen)
    assert rect == centred(width, height), (keys, rect, centred(width, height))
    show(0x3366CC)
    expect_shot(lambda x, y: 0x3366CC, "cleared after " + keys)
    show()
    expect_shot(testlib.stretched(testlib.coordinates, W, H, width, height),
                "the frame after " + keys)
    events.extend(plexo.getevents())

commands = [e for e in events if e[0] == 0x112]
digit_keys = [e for e in events if e[0] in (0x100, 0x101, 0x102) and e[1] in (0x31, 0x32, 0x33)]
assert not commands and not digit_keys, (commands, digit_keys)
assert [0x100, 0x11, 0x1D0001] in events, events  # Ctrl itself is an ordinary key
sizes = [e for e in events if e[0] == 5]
assert [5, 0, (360 << 16) | 480] in sizes, sizes   # WM_SIZE of each zoom

# The clipboard with the display's video system already running.
plexo.toclipboard("abc")
assert plexo.getclipboard() == "abc"
plexo.toclipboard(42)
assert plexo.getclipboard() == "42"
print("ok")
