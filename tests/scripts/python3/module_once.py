# The module is made once per process: importlib.reload, and removing it from sys.modules
# and importing it again, raise ImportError and leave the first module working.
import importlib
import sys
import types

import plexo

first = plexo
assert isinstance(plexo, types.ModuleType)
for attempt in ["reload", "import again"]:
    try:
        if attempt == "reload":
            importlib.reload(plexo)
        else:
            del sys.modules["plexo"]
            import plexo  # noqa: F811
        raise AssertionError(attempt + " did not raise")
    except ImportError as e:
        assert "once per process" in str(e), (attempt, e)
    sys.modules["plexo"] = plexo = first
assert plexo.init_plexo(1, 64, 48) == [0, 0] and plexo.scn_clear(0) == 1 and plexo.flipbuffer(0) == 1
print("module once ok")
