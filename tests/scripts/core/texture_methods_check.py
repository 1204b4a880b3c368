# After texture_methods.py: the cache folder holds exactly the copies the loads were due to
# write, JPEG copies as baseline (sequential) JPEG and masked copies as BMP.
import os


def markers(data):
    """The JPEG marker codes up to the first scan."""
    out, at = [], 2
    while at + 4 <= len(data) and data[at] == 0xFF:
        code = data[at + 1]
        out.append(code)
        if code == 0xDA:
            break
        at += 2 + int.from_bytes(data[at + 2:at + 4], "big")
    return out


def check(run):
    folder = os.path.join(run["dir"], "cache")
    names = sorted(os.listdir(folder))
    assert names == ["other.jpg", "sprite.bmp", "tree.jpg"], names
    for name in names:
        data = open(os.path.join(folder, name), "rb").read()
        if name.endswith(".bmp"):
            assert data[:2] == b"BM", name
        else:
            assert data[:2] == b"\xff\xd8", name
            m = markers(data)
            assert 0xC0 in m and 0xC2 not in m, "%s is not a baseline JPEG: %r" % (name, m)
