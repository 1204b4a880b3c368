#!/usr/bin/env python3
"""Plexo as an installed tool: an install into a temporary DESTDIR, or the Debian package
extracted with dpkg-deb -x, checked by running what was installed from there.

  install_check.py install --build BUILD --version V   cmake --install BUILD, DESTDIR=T, prefix /usr/local
  install_check.py package --build BUILD --version V   cpack into T, dpkg-deb -x, lintian

Each installed program answers --help (and --version, where it has one); plexo (and plexo3)
run a script that draws with an installed font and ends; plexo-mkfont makes an installed
font again, byte for byte; the examples' routine library builds against the installed
header; every program has a manual page that man -l renders; the Python 3 module, where
built, imports from where it was installed. Last, the installed tree is moved and the
programs still find their data beside them, and make uninstall's script removes another
install again. Nothing is ever installed into the machine's own folders.
"""
import argparse
import ctypes
import glob
import gzip
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


class Failure(Exception):
    pass


def expect(cond, what):
    if not cond:
        raise Failure(what)


def run(cmd, cwd=None, env=None, timeout=120):
    p = subprocess.run(cmd, cwd=cwd, env=env, capture_output=True, timeout=timeout,
                       preexec_fn=lambda: ctypes.CDLL(None).prctl(1, 9))
    return p.returncode, p.stdout.decode("latin-1"), p.stderr.decode("latin-1")


def must(cmd, what, **kw):
    status, out, err = run(cmd, **kw)
    expect(status == 0, "%s: status %d\n%s%s" % (what, status, out, err))
    return out


def check_tree(root, scratch, ver):
    """root: the installed prefix (T/usr/local, or the package's T/usr)."""
    bindir = os.path.join(root, "bin")
    programs = sorted(os.listdir(bindir))
    expect("plexo" in programs and "plexo-mkfont" in programs, "bin/ holds %s" % programs)
    print("installed programs: %s" % " ".join(programs))

    for p in programs:
        exe = os.path.join(bindir, p)
        out = must([exe, "--help"], "%s --help" % p)
        expect(p in out and "usage" in out, "%s --help says %r" % (p, out[:200]))
        status, out, err = run([exe, "--version"])
        if p != "plexo-check":
            expect(status == 0 and out == "%s %s\n" % (p, ver), "%s --version: %d %r %r" % (p, status, out, err))
        # Its manual page renders without a warning.
        page = os.path.join(root, "share", "man", "man1", p + ".1.gz")
        expect(os.path.isfile(page), "no manual page %s" % page)
        env = dict(os.environ, MANWIDTH="80", LC_ALL="C.UTF-8", MAN_KEEP_FORMATTING="")
        status, out, err = run(["man", "--warnings", "-l", page], env=env)
        expect(status == 0 and not err.strip(), "man -l %s: %d %r" % (page, status, err))
        expect(p.upper() in out and "NAME" in out and "SYNOPSIS" in out, "man -l %s shows %r" % (page, out[:300]))

    # plexo --help names the data beside the program.
    help_text = must([os.path.join(bindir, "plexo"), "--help"], "plexo --help")
    fonts = os.path.join(root, "share", "plexo", "fonts")
    for line in ("Bitmap fonts:   " + fonts, "Examples:       " + os.path.join(root, "share", "doc", "plexo", "examples")):
        expect(line in help_text, "plexo --help lacks %r:\n%s" % (line, help_text))

    # Fonts, header, docs.
    for name in ("sans12.fnt", "sans16.fnt", "mono12.fnt"):
        expect(os.path.isfile(os.path.join(fonts, name)), "share/plexo/fonts lacks %s" % name)
    doc = os.path.join(root, "share", "doc", "plexo")
    for name in ("README.md", "copyright", "changelog.gz", "docs/README.md", "docs/sound.md",
                 "examples/hello.py", "examples/shaderlib/shaders.c", "demo/main.py", "demo/coin.wav"):
        expect(os.path.isfile(os.path.join(doc, name)), "share/doc/plexo lacks %s" % name)
    with gzip.open(os.path.join(doc, "changelog.gz"), "rt") as f:
        expect(f.readline().startswith("plexo (%s)" % ver), "the changelog's newest entry is not %s" % ver)
    expect(os.path.isfile(os.path.join(root, "include", "plexo_span.h")), "include/plexo_span.h missing")
    lib = os.path.join(scratch, "shader.dll")
    must(["cc", "-shared", "-fPIC", "-O2", "-I", os.path.join(root, "include"), "-o", lib,
          os.path.join(doc, "examples", "shaderlib", "shaders.c")], "building shaders.c against the installed header")

    # The font maker makes the installed font again, byte for byte.
    if os.path.isfile(DEJAVU):
        made = os.path.join(scratch, "sans12.fnt")
        must([os.path.join(bindir, "plexo-mkfont"), "--quiet", "--range", "32-126", DEJAVU, "12", made],
             "plexo-mkfont")
        with open(made, "rb") as a, open(os.path.join(fonts, "sans12.fnt"), "rb") as b:
            expect(a.read() == b.read(), "plexo-mkfont made another sans12.fnt than the installed one")
    else:
        print("note: %s missing (fonts-dejavu-core): the font maker is not run" % DEJAVU)

    # A script that draws with an installed font and ends, from a game folder of its own.
    game = os.path.join(scratch, "game")
    shutil.copytree(os.path.join(doc, "examples"), game)
    shutil.copy(os.path.join(HERE, "draws.py"), game)
    for p in ("plexo", "plexo3"):
        if p in programs:
            out = must([os.path.join(bindir, p), "draws.py", os.path.join(fonts, "sans16.fnt")],
                       "%s draws.py" % p, cwd=os.path.join(game, "run"))
            expect("drew 3 frames" in out, "%s draws.py printed %r" % (p, out))
    out = must([os.path.join(bindir, "plexo"), "hello.py", "--frames", "3"], "plexo hello.py",
               cwd=os.path.join(game, "run"))

    # The Python 3 module, where built, imports from where it went.
    modules = glob.glob(os.path.join(root, "lib", "python3*", "*-packages", "plexo*.so"))
    if modules:
        env = dict(os.environ, PYTHONPATH=os.path.dirname(modules[0]))
        if os.environ.get("PLEXO_TEST_PRELOAD"):  # a sanitizer build: its runtime goes first
            env.update(LD_PRELOAD=os.environ["PLEXO_TEST_PRELOAD"],
                       ASAN_OPTIONS=os.environ.get("ASAN_OPTIONS", "") + ":detect_leaks=0")
        out = must([sys.executable, "-c", "import plexo; print(plexo.__file__)"], "import plexo", env=env)
        expect(out.startswith(os.path.dirname(modules[0])), "python3 imported plexo from %s" % out)
    else:
        print("note: no Python 3 module in this build")
    return programs


def check_moved(root, scratch):
    """The installed tree moved elsewhere: the programs find their data beside them."""
    moved = os.path.join(scratch, "moved", "opt-plexo")
    os.makedirs(os.path.dirname(moved))
    shutil.move(root, moved)
    out = must([os.path.join(moved, "bin", "plexo"), "--help"], "moved plexo --help")
    want = "Bitmap fonts:   " + os.path.join(moved, "share", "plexo", "fonts")
    expect(want in out, "the moved plexo --help lacks %r:\n%s" % (want, out))
    game = os.path.join(scratch, "game")
    out = must([os.path.join(moved, "bin", "plexo"), "draws.py", os.path.join(moved, "share", "plexo", "fonts", "mono12.fnt")],
               "moved plexo draws.py", cwd=os.path.join(game, "run"))
    expect("drew 3 frames" in out, "moved plexo printed %r" % out)


def check_install(build, scratch, ver):
    stage = os.path.join(scratch, "stage")
    env = dict(os.environ, DESTDIR=stage)
    must(["cmake", "--install", build, "--prefix", "/usr/local"], "cmake --install", env=env)
    root = os.path.join(stage, "usr", "local")
    for top in os.listdir(stage):
        expect(top == "usr", "the install wrote %s outside the prefix" % top)
    check_tree(root, scratch, ver)
    check_moved(root, scratch)
    check_uninstall(build, scratch)


def check_uninstall(build, scratch):
    """make uninstall's script removes every file of an install and Plexo's own folders."""
    stage = os.path.join(scratch, "stage2")
    must(["cmake", "--install", build, "--prefix", "/usr/local"], "cmake --install",
         env=dict(os.environ, DESTDIR=stage))
    listed = os.path.join(scratch, "installed-files.txt")
    with open(os.path.join(build, "install_manifest.txt")) as f, open(listed, "w") as out:
        out.write("".join(stage + line for line in f))  # as make install writes it
    must(["bash", os.path.join(HERE, "..", "..", "..", "scripts", "uninstall.sh"), listed], "uninstall.sh")
    left = [os.path.join(d, n) for d, _, names in os.walk(stage) for n in names]
    expect(not left, "uninstall left %s" % left[:5])
    for d in ("share/plexo", "share/doc/plexo"):
        expect(not os.path.exists(os.path.join(stage, "usr", "local", d)), "uninstall left %s" % d)
    expect(os.path.isdir(os.path.join(stage, "usr", "local", "bin")), "uninstall removed bin/")


def check_package(build, scratch, ver):
    out_dir = os.path.join(scratch, "pkg")
    must(["cpack", "-G", "DEB", "--config", os.path.join(build, "CPackConfig.cmake"), "-B", out_dir],
         "cpack", timeout=280)
    debs = glob.glob(os.path.join(out_dir, "plexo_*.deb"))
    expect(len(debs) == 1, "cpack wrote %s" % os.listdir(out_dir))
    deb = debs[0]
    print("package: %s" % os.path.basename(deb))
    fields = {f: must(["dpkg-deb", "-f", deb, f], "dpkg-deb -f").strip()
              for f in ("Package", "Version", "Depends", "Recommends", "Description", "Maintainer")}
    expect(fields["Package"] == "plexo" and fields["Version"] == ver, "control: %r" % fields)
    for lib in ("libc6", "libsdl2-2.0-0", "libsdl2-mixer-2.0-0", "libpng16-16"):
        expect(lib in fields["Depends"], "Depends lacks %s: %s" % (lib, fields["Depends"]))
    expect("libpython2.7" in fields["Recommends"], "Recommends: %s" % fields["Recommends"])
    expect("libpython2.7" not in fields["Depends"], "Depends names libpython2.7")
    expect(len(fields["Description"].splitlines()) > 3, "a one-line description")
    tree = os.path.join(scratch, "root")
    must(["dpkg-deb", "-x", deb, tree], "dpkg-deb -x")
    expect(sorted(os.listdir(tree)) == ["usr"], "the package holds %s" % os.listdir(tree))
    check_tree(os.path.join(tree, "usr"), scratch, ver)
    if shutil.which("lintian"):
        status, out, err = run(["lintian", "--tag-display-limit", "0", deb], timeout=280)
        print("lintian (status %d):\n%s%s" % (status, out, err))
        errors = [l for l in out.splitlines() if l.startswith("E:")]
        expect(not errors and status == 0, "lintian reports errors:\n%s" % "\n".join(errors))
    else:
        print("note: lintian is missing (make deps installs it): the package is not linted")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("mode", choices=("install", "package"))
    ap.add_argument("--build", required=True)
    ap.add_argument("--version", required=True, help="the version the build says it is")
    a = ap.parse_args()
    scratch = tempfile.mkdtemp(prefix="plexo-%s-" % a.mode)
    try:
        (check_install if a.mode == "install" else check_package)(os.path.abspath(a.build), scratch, a.version)
    except (Failure, subprocess.TimeoutExpired) as e:
        print("FAILED: %s" % e)
        return 1
    finally:
        if not os.environ.get("PLEXO_KEEP_TMP"):
            shutil.rmtree(scratch, ignore_errors=True)
    print("%s: all checks passed" % a.mode)
    return 0


if __name__ == "__main__":
    sys.exit(main())
