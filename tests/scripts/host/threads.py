# Threads: the interpreter lock is released while flipbuffer waits, so another thread runs
# during the wait; the engine belongs to the thread that first called into it, and every
# other thread gets RuntimeError, but for the methods that touch no engine state.
from __future__ import print_function
import threading
import time
import plexo

plexo.init_plexo(1, 160, 120)
stamps = []
stop = []

def tick():
    while not stop:
        stamps.append(time.time())
        time.sleep(0.002)

t = threading.Thread(target=tick)
t.start()
inside = 0
plexo.flipbuffer(0)  # the first frame does not wait
for frame in range(4):
    start = time.time()
    plexo.flipbuffer(0)
    end = time.time()
    # A stamp well inside the call was taken while this thread was in the engine.
    inside += len([s for s in stamps if start + 0.02 < s < end - 0.005])
stop.append(True)
t.join()
assert inside > 0, "no other thread ran while flipbuffer waited"

seen = {}

def other():
    for name, args in [("scn_clear", (0,)), ("tx_load", (1, "x.png", 0)), ("rnd", (5,)),
                       ("flipbuffer", (0,)), ("init_plexo", (1, 10, 10))]:
        try:
            getattr(plexo, name)(*args)
            seen[name] = "no error"
        except RuntimeError as e:
            seen[name] = str(e)
    seen["open"] = [plexo.db_exec("x"), plexo.db_open("x"), plexo.exit_plexo(),
                    plexo.showmainform(), plexo.prof_save(0), plexo.prof_begin(0)]

t = threading.Thread(target=other)
t.start()
t.join()
for name in ["scn_clear", "tx_load", "rnd", "flipbuffer", "init_plexo"]:
    assert seen[name].startswith(name + ": called from another thread"), (name, seen[name])
assert seen["open"] == [-1, 1, 1, 1, 1, 1], seen["open"]
assert plexo.scn_clear(0x102030) == 1 and plexo.flipbuffer(0) == 1  # the owner goes on
print("threads ok")
