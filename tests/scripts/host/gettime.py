# gettime: local date and time as seconds since 30 December 1899, to the millisecond.
from __future__ import print_function
import datetime
import time
import plexo

def expected(t):
    lt = time.localtime(t)
    days = (datetime.date(lt.tm_year, lt.tm_mon, lt.tm_mday) - datetime.date(1899, 12, 30)).days
    ms = int((t - int(t)) * 1000)
    return days * 86400.0 + lt.tm_hour * 3600 + lt.tm_min * 60 + lt.tm_sec + ms / 1000.0

for i in range(20):
    t0 = time.time()
    g = plexo.gettime()
    t1 = time.time()
    assert expected(t0) - 0.0015 <= g <= expected(t1) + 0.0015, (expected(t0), g, expected(t1))
    assert abs(g * 1000 - round(g * 1000)) < 0.01, "not whole milliseconds: %r" % g
    time.sleep(0.003)
print("gettime checked")
