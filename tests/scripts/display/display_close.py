# Closing the window while the script runs ends the program at once with status 0, and
# what the script printed so far is not lost (the output is a pipe: nothing was flushed).
from __future__ import print_function
import os, sys
sys.path.insert(0, os.getcwd())  # the helpers lie beside the script
import plexo
import plexo_testlib as testlib

TITLE = "plexo-display-close"

plexo.init_plexo(1, 320, 240, [], TITLE)
window = testlib.find_window(TITLE)
assert window, "no X window named %r" % TITLE
print("printed before the close")
sys.stderr.write("written to stderr before the close\n")
testlib.request_close(window)
for frame in range(100):
    plexo.scn_clear(frame)
    plexo.flipbuffer(0)
print("the loop ended")
sys.exit(3)
