# A window destroyed by another X client ends the program as a close does: status 0, what
# the script printed is not lost, and nothing of the script runs on (no X error ends it with
# status 1 instead).
from __future__ import print_function
import os, sys
sys.path.insert(0, os.getcwd())  # the helpers lie beside the script
import plexo
import plexo_testlib as testlib

TITLE = "plexo-display-destroyed"

plexo.init_plexo(1, 320, 240, [], TITLE)
window = testlib.find_window(TITLE)
assert window, "no X window named %r" % TITLE
plexo.flipbuffer(0)
print("printed before the destruction")
testlib.destroy_window(window)
for frame in range(100):
    plexo.scn_clear(frame)
    plexo.flipbuffer(0)
print("the loop ended")
sys.exit(3)
