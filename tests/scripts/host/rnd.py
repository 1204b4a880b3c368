# rnd: 0 and 1 give 0, m gives 0..m-1, a negative m counts as m + 2**32.
from __future__ import print_function
import plexo

for m in (0, 1):
    assert all(plexo.rnd(m) == 0 for i in range(200)), m
six = [plexo.rnd(6) for i in range(600)]
assert set(six) == set(range(6)), sorted(set(six))
big = [plexo.rnd(-1) for i in range(400)]
assert all(type(v) is int and -2 ** 31 <= v < 2 ** 31 for v in big)
assert min(big) < -2 ** 30 and max(big) > 2 ** 30, (min(big), max(big))
assert len(set(big)) > 390
assert all(0 <= plexo.rnd(1000000) < 1000000 for i in range(200))
print("rnd checked")
