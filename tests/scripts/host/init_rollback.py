# A failed init_plexo leaves nothing behind and can be called again: a window skin that
# cannot be decoded (IOError), and a frame too large for the memory the script allows
# (MemoryError). Without "shader.dll" the names of exshaders are not looked at.
from __future__ import print_function
import os
import resource
import sys
sys.path.insert(0, os.getcwd())  # the helpers lie beside the script
import plexo
from plexo_testlib import expect


def nothing_left():
    expect(RuntimeError, "no scene yet", plexo.scn_clear, 0)
    assert plexo.getshader("shader2d") == 0    # no routine stayed registered

open("window.bmp", "wb").write(b"BM" + b"\x00" * 60)
expect(IOError, "window.bmp", plexo.init_plexo, 0, 160, 120)
nothing_left()
os.remove("window.bmp")

# The frame buffers of 4000 x 4000 need 320 MB; allow the process 200 MB more than it has.
# Under AddressSanitizer the address space cannot be limited (it reserves terabytes).
if not os.environ.get("ASAN_OPTIONS"):
    used = int(open("/proc/self/statm").read().split()[0]) * resource.getpagesize()
    soft, hard = resource.getrlimit(resource.RLIMIT_AS)
    resource.setrlimit(resource.RLIMIT_AS, (used + (200 << 20), hard))
    expect(MemoryError, "", plexo.init_plexo, 1, 4000, 4000)
    resource.setrlimit(resource.RLIMIT_AS, (soft, hard))
    nothing_left()

# The pair of a refused call is not kept: still [0, 0]. Names no library is asked for, even
# one whose str() could not be made under Python 2.
assert plexo.init_plexo(1, 160, 120, ["plain", u"\xe9t\xe9"]) == [0, 0]
assert plexo.getshader("shader2d") == 9 and plexo.getshader("plain") == 0
assert plexo.scn_clear(0x123456) == 1 and plexo.flipbuffer(0) == 1
assert plexo.init_plexo(1, 320, 240) == [160, 120]
print("rollback checked")
