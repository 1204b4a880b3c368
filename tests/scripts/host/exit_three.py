# SystemExit's status becomes the program's, through the interpreter's own handling.
from __future__ import print_function
print("before SystemExit")
raise SystemExit(3)
