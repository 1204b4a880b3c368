# The interpreter's own extension modules load: they need its symbols in the global scope.
from __future__ import print_function
import bz2, _ctypes, ctypes, ssl, hashlib, sqlite3, json, zlib, datetime, select
import plexo

assert bz2.decompress(bz2.compress("plexo" * 10)) == "plexo" * 10
assert hashlib.md5("abc").hexdigest() == "900150983cd24fb0d6963f7d28e17f72"
assert sqlite3.connect(":memory:").execute("select 6 * 7").fetchone() == (42,)
assert ctypes.c_int(7).value == 7
print("imports checked")
