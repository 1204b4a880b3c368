# Synthetic input reaches the script as Windows messages: mouse positions in frame pixels
# (also after a zoom), key presses with virtual keys and key data, characters, clicks and
# the wheel.
from __future__ import print_function
import os, sys
sys.path.insert(0, os.getcwd())  # the helpers lie beside the script
import plexo
import plexo_testlib as testlib

TITLE = "plexo-display-input"
W, H = 320, 240

plexo.init_plexo(1, W, H, [], TITLE)
window = testlib.find_window(TITLE)
assert window, "no X window named %r" % TITLE
plexo.flipbuffer(0)
plexo.getevents()
x0, y0, cw, ch = testlib.client_rect(window)
assert (cw, ch) == (W, H)


def arrives(*wanted):
    return lambda events: all(w in events for w in wanted)


def has(message):
    return lambda events: any(e[0] == message for e in events)


# The client's last pixel.
testlib.xdotool("mousemove", x0 + 10, y0 + 10)
testlib.pump_until(arrives([512, 10, 10]))
testlib.xdotool("mousemove", x0 + W - 1, y0 + H - 1)
testlib.pump_until(arrives([512, 319, 239]))

# Key 'a': press, character, release (bits 30 and 31 set: negative as a 32-bit int).
testlib.xdotool("key", "a")
events = testlib.pump_until(has(0x101))
keys = [e for e in events if e[0] in (0x100, 0x101, 0x102)]
assert keys == [[256, 0x41, 0x1E0001], [258, ord("a"), 0x1E0001],
                [257, 0x41, testlib.signed(0xC01E0001)]], keys

# Named keys: virtual key, scan code, extended bit, and the characters Windows types.
for name, press, char in (("Return", [256, 0x0D, 0x1C0001], [258, 13, 0x1C0001]),
                          ("BackSpace", [256, 0x08, 0x0E0001], [258, 8, 0x0E0001]),
                          ("Tab", [256, 0x09, 0x0F0001], [258, 9, 0x0F0001]),
                          ("Escape", [256, 0x1B, 0x010001], [258, 27, 0x010001]),
                          ("Left", [256, 0x25, 0x14B0001], None),
                          ("F5", [256, 0x74, 0x3F0001], None)):
    testlib.xdotool("key", name)
    events = testlib.pump_until(has(0x101))
    assert press in events, (name, events)
    chars = [e for e in events if e[0] == 0x102]
    assert chars == ([char] if char else []), (name, chars)

# Alt+F is a system key with the context bit.
testlib.xdotool("key", "alt+f")
events = testlib.pump_until(lambda ev: [0x105, 0x12, testlib.signed(0xC0380001)] in ev or
                         [0x101, 0x12, testlib.signed(0xC0380001)] in ev)
assert [0x104, 0x12, 0x20380001] in events, events
assert [0x104, 0x46, 0x20210001] in events, events

# A left click: the press scaled to frame pixels, the release raw (packed client position).
testlib.xdotool("mousemove", x0 + 10, y0 + 20)
testlib.xdotool("click", "1")
events = testlib.pump_until(has(0x202))
assert [513, 10, 20] in events, events
assert [514, 0, (20 << 16) | 10] in events, events
# A right click and the wheel (screen position in lParam, delta in the high word).
testlib.xdotool("click", "3")
testlib.xdotool("click", "4")
events = testlib.pump_until(has(0x20A))
assert [516, 10, 20] in events, events
assert [517, 0, (20 << 16) | 10] in events, events
wheel = [e for e in events if e[0] == 0x20A]
assert wheel == [[0x20A, 120 << 16, ((y0 + 20) << 16) | (x0 + 10)]], wheel

# After Ctrl+3 the client's last pixel is still about the frame's last pixel.
testlib.xdotool("key", "ctrl+3")
(x0, y0, cw, ch), _ = testlib.wait_for_client(window, 480, 360)
testlib.xdotool("mousemove", x0 + cw - 1, y0 + ch - 1)
events = testlib.pump_until(has(512))
moves = [e for e in events if e[0] == 512]
assert abs(moves[-1][1] - 319) <= 1 and abs(moves[-1][2] - 239) <= 1, moves
testlib.xdotool("mousemove", x0 + cw // 2, y0 + ch // 2)
events = testlib.pump_until(has(512))
assert [512, 160, 120] in events, events
print("ok")
