# A script that raises inside its frame loop ends with status 1 after a traceback and the
# one-line error report; what it printed before is all there.
from __future__ import print_function
import plexo
plexo.init_plexo(1, 64, 48)
for frame in range(1000):
    plexo.scn_clear(frame * 0x010101)
    plexo.draw_window(0, 4, 4, 3, 2)
    plexo.flipbuffer(0)
    print("frame", frame)
    if frame == 3:
        raise KeyError("boom in frame %d" % frame)
