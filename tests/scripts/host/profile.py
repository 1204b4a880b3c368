# The 31 profiling counters: zero at start and after every profiling call; no index beyond.
from __future__ import print_function
import plexo

def all_zero():
    return [plexo.getprofile(i) for i in range(31)] == [0] * 31

assert all_zero()
assert plexo.prof_begin(0) == 1 and plexo.prof_save(0) == 1
assert plexo.prof_begin(30) == 1 and plexo.prof_save(99) == 1
assert all_zero()
assert plexo.resetprofile() == 1
assert all_zero()
for i in (31, -1, 2 ** 31 - 1):
    try:
        plexo.getprofile(i)
    except ValueError as e:
        assert str(e) == "getprofile: i must be in 0..30, got %d" % i, str(e)
    else:
        raise AssertionError("getprofile(%d) did not raise" % i)
print("profile checked")
