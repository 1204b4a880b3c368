# methods.py: prints "plexo: 37 methods (Python 2.7.18)", then one line per method of the
# module `plexo`: its name and its documentation text, which is its argument list, as in
# "draw_poly        (tx,vtx,sh)". It opens no window. Run it from a folder next to this
# one, under Python 2 or Python 3, or from here with the Python 3 module:
#   cd scripts && ../build/plexo examples/methods.py      (../build/plexo3 for Python 3)
#   cd examples && PYTHONPATH=../build/python python3 methods.py
from __future__ import print_function
import sys
import plexo

names = sorted(n for n in dir(plexo) if not n.startswith("__"))
print("plexo: %d methods (Python %s)" % (len(names), sys.version.split()[0]))
for name in names:
    print("  %-16s %s" % (name, getattr(plexo, name).__doc__))
