# Frames the window cannot show: init_plexo opens no window and creates no scene (drawing
# then raises RuntimeError), and standard error says why, in the windowing library's words
# for sides of 16385 to 32767 and in ours beyond.
from __future__ import print_function
import os, sys
sys.path.insert(0, os.getcwd())  # the helpers lie beside the script
import plexo
from plexo_testlib import expect

plexo.init_plexo(1, 16385, 120, [], "too wide")
expect(RuntimeError, "no scene yet", plexo.scn_clear, 0)
plexo.init_plexo(1, 160, 40000, [], "too tall")
expect(RuntimeError, "no scene yet", plexo.scn_clear, 0)
sys.stderr.flush()
print("ok")
