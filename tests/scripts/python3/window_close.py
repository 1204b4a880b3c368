# Closing the window ends a Python 3 script at once with status 0, and what it printed is
# not lost although Python 3 keeps its own output buffers (the output is a pipe: nothing
# was written out yet when the window closed).
import ctypes
import os
import subprocess
import sys

sys.path.insert(0, os.getcwd())  # the helpers lie beside the script
import plexo
import plexo_testlib as t

TITLE = "plexo-python3-close"
plexo.init_plexo(1, 160, 120, [], TITLE)


def named(window):
    # Python 3 runs under a UTF-8 locale, where the window's name has the UTF8_STRING type.
    p = subprocess.run(["xprop", "-id", str(window), "_NET_WM_NAME"], capture_output=True)
    return ('"%s"' % TITLE).encode() in p.stdout


windows = [w for w in t._children(t._root()) if named(w)]
assert len(windows) == 1, windows
print("printed before the close")
sys.stderr.write("written to stderr before the close\n")
ev = t._XEvent()
ev.xclient.type = t._CLIENT_MESSAGE
ev.xclient.window = windows[0]
ev.xclient.message_type = t._x.XInternAtom(t._dpy(), b"WM_PROTOCOLS", 0)
ev.xclient.format = 32
ev.xclient.l[0] = t._x.XInternAtom(t._dpy(), b"WM_DELETE_WINDOW", 0)
t._x.XSendEvent(t._dpy(), windows[0], 0, 0, ctypes.byref(ev))
t._x.XFlush(t._dpy())
for frame in range(100):
    plexo.scn_clear(frame)
    plexo.flipbuffer(0)
print("the loop ended")
sys.exit(3)
