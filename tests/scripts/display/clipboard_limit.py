# A clipboard text larger than one X request can carry raises ValueError naming the method
# and the limit (the server would refuse it with BadLength, which used to end the program);
# a text of exactly the limit goes out and comes back whole.
from __future__ import print_function
import re
import plexo

big = "\xe9" * (8 << 20)  # 8 MiB of Latin-1, 16 MiB in UTF-8
try:
    plexo.toclipboard(big)
    raise AssertionError("a 16 MiB clipboard text was taken")
except ValueError as e:
    message = str(e)
assert message.startswith("toclipboard: the text takes 16777216 bytes in UTF-8"), message
limit = int(re.search(r"carries at most (\d+)$", message).group(1))
assert 1 << 20 < limit < 16 << 20, limit

assert plexo.toclipboard("a" * limit) == 1
assert len(plexo.getclipboard()) == limit
try:
    plexo.toclipboard("b" * (limit + 1))
    raise AssertionError("a text one byte over the limit was taken")
except ValueError as e:
    assert "carries at most %d" % limit in str(e), str(e)
assert plexo.getclipboard() == "a" * limit, "a refused text changed the clipboard"
plexo.toclipboard("small")
assert plexo.getclipboard() == "small"
print("ok")
