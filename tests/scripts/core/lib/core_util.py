# core_util.py -- helpers of the scene and texture scripts (Python 2, run inside plexo),
# beside the shared ones of plexo_testlib.
from plexo_testlib import *


def near(a, b, tolerance):
    return all(abs(((a >> s) & 0xFF) - ((b >> s) & 0xFF)) <= tolerance for s in (0, 8, 16))
