# The module is made once per process. importlib.reload leaves it as it is (CPython's rule
# for extension modules: the module that comes back is the same, working one); removing it
# from sys.modules and importing it again raises ImportError, and the first module still
# works.
import importlib
import sys

import plexo

first = plexo
assert importlib.reload(plexo) is first
del sys.modules["plexo"]
try:
    import plexo  # noqa: F811
    raise AssertionError("a second import did not raise")
except ImportError as e:
    assert "once per process" in str(e), e
sys.modules["plexo"] = plexo = first
assert plexo.init_plexo(1, 64, 48) == [0, 0] and plexo.scn_clear(0) == 1 and plexo.flipbuffer(0) == 1
print("module once ok")
