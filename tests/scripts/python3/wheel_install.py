#!/usr/bin/env python3
"""The wheel installs into a new virtual environment without network access, and a script
drawing a sprite runs from it: make_wheel.py writes the wheel into a temporary folder,
`python3 -m venv` makes the environment there, its pip installs the wheel with no index,
and the environment's python runs the script (from its own folder, under the X server the
tests run in)."""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

SCRIPT = b"""import plexo
assert plexo.__file__.endswith("plexo.abi3.so") and "site-packages" in plexo.__file__, plexo.__file__
plexo.init_plexo(1, 64, 48)
plexo.tx_setsolid(1, 0x00FF00)
sh = plexo.getshader("shader2d")
for frame in range(3):
    plexo.scn_clear(0x102030)
    assert plexo.draw_sprite(1, 8 + frame, 8, 40, 40, 0, 0, 32, 32, sh) == 1
    plexo.flipbuffer(0)
print("sprite drawn")
"""


def run(cmd, **kw):
    p = subprocess.run(cmd, capture_output=True, timeout=120, **kw)
    assert p.returncode == 0, "%s: status %d\n%s%s" % (cmd, p.returncode, p.stdout.decode(), p.stderr.decode())
    return p.stdout.decode()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--python3", required=True)
    ap.add_argument("--make-wheel", required=True)
    ap.add_argument("--module", required=True)
    ap.add_argument("--version", required=True)
    a = ap.parse_args()
    top = tempfile.mkdtemp(prefix="plexo-wheel-")
    try:
        wheel = run([a.python3, a.make_wheel, "--module", a.module, "--version", a.version,
                     "--out", os.path.join(top, "dist")]).strip()
        assert os.path.basename(wheel) == "plexo-%s-cp38-abi3-linux_x86_64.whl" % a.version, wheel
        venv = os.path.join(top, "v")
        run([a.python3, "-m", "venv", venv])
        env = dict(os.environ, PIP_NO_INDEX="1", PIP_DISABLE_PIP_VERSION_CHECK="1",
                   http_proxy="http://0.0.0.0:9", https_proxy="http://0.0.0.0:9")
        env.pop("PYTHONPATH", None)
        run([os.path.join(venv, "bin", "pip"), "install", "--no-index", "--no-deps", wheel], env=env)
        run([os.path.join(venv, "bin", "python"), "-c", "import plexo"], env=env, cwd=top)
        game = os.path.join(top, "game")
        os.makedirs(game)
        with open(os.path.join(game, "main.py"), "wb") as f:
            f.write(SCRIPT)
        out = run([os.path.join(venv, "bin", "python"), "main.py"], env=env, cwd=game)
        assert "sprite drawn" in out, out
        out = run([os.path.join(venv, "bin", "pip"), "uninstall", "-y", "plexo"], env=env)
        assert "Successfully uninstalled plexo" in out, out  # RECORD lists every file
    except AssertionError as e:
        print("FAILED: %s" % e)
        return 1
    finally:
        shutil.rmtree(top, ignore_errors=True)
    print("wheel installed and ran")
    return 0


if __name__ == "__main__":
    sys.exit(main())
