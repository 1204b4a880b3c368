# Sound, database and main form: fixed results, no effect.
from __future__ import print_function
import os
import plexo

assert plexo.sound_play() == 1
assert plexo.sound_play(1, "boom.wav") == 1
assert plexo.sound_stop(1) == 1
assert plexo.db_open("scores.db") == 1
assert not os.path.exists("scores.db"), "db_open must open nothing"
assert plexo.db_exec("create table t (x)") == -1
assert plexo.db_exec("") == -1
assert plexo.db_exec("a\x00b") == -1
try:
    plexo.db_exec(5)
except TypeError:
    pass
else:
    raise AssertionError("db_exec(5) did not raise")
assert plexo.showmainform() == 1
assert plexo.exit_plexo() == 1
print("fixed results checked")
