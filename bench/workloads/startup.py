# Start-up: the time from the start of the program to its first presented frame. The harness
# starts the program and reads the line printed after the first flipbuffer.
import sys
import plexo

plexo.init_plexo(0, 640, 480)
plexo.scn_clear(0x00336699)
plexo.flipbuffer(0)
sys.stdout.write("presented\n")
sys.stdout.flush()
