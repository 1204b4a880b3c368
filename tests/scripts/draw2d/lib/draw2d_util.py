# draw2d_util.py -- helpers of the 2D drawing scripts (Python 2, run inside plexo), beside
# the shared ones of plexo_testlib.
from plexo_testlib import *


def half(c):
    """What "shader2dwindow" makes of texel c over black."""
    return (c & 0xFEFEFEFE) >> 1
