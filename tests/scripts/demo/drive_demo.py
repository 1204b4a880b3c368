#!/usr/bin/env python3
"""Plays the demo under a private X server with synthetic input and checks what it shows.

A fresh copy of the assembled demo folder (without cache/) is started from its run/
folder. The driver parks the mouse on the playing field, takes two screenshots (they must
differ: the demo animates) and checks the panels' colours at known places; it then hovers
over the cube panel (its skin turns amber), clicks it and presses Space (the cube's routine
changes twice), clicks the text panel (the page turns), presses C (the status line goes
to the clipboard and back) and an arrow key, and ends the demo with Escape, which must end
it with status 0. Last, the texture cache must hold the copies the cache rules call for.

  drive_demo.py --plexo build/plexo --demo build/demo [--screenshot docs/screenshot.png]
"""
import argparse
import ctypes
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from plexo_drivelib import XError, XSession  # noqa: E402

TITLE = "Plexo demo"

# Panels of demo/main.py: x, y, width, height in frame pixels. !!! Keep in step with it. !!!
INFO = (8, 8, 232, 192)
CUBE = (432, 8, 200, 184)
STATUS = (8, 400, 624, 72)


def margin_point(panel):
    """A point 6 pixels inside the panel's right edge, half-way down: the skin's centre
    colour over the blurred scene, where no text or drawing reaches."""
    x, y, w, h = panel
    return x + w - 6, y + h // 2


def hue(rgb):
    """Which skin a panel pixel shows: the skins' centre colours are blue, amber and jade,
    each mixed half and half with the blurred, darker scene behind."""
    r, g, b = rgb
    if b >= r + 30 and b >= g:
        return "blue"
    if r >= b + 30 and r >= g:
        return "amber"
    if g >= r + 30 and g >= b:
        return "jade"
    return "unclear %r" % (rgb,)


class Failure(Exception):
    pass


def expect(cond, what):
    if not cond:
        raise Failure(what)


def poll(take, good, timeout=10.0):
    """take() until good(result) or the time is up; returns (last result, whether good)."""
    deadline = time.monotonic() + timeout
    while True:
        result = take()
        if good(result):
            return result, True
        if time.monotonic() > deadline:
            return result, False
        time.sleep(0.2)


def cube_pixels(shot):
    """Bright, saturated pixels inside the cube panel: the cube's faces."""
    n = 0
    for py in range(CUBE[1] + 32, CUBE[1] + 152):
        for px in range(CUBE[0] + 20, CUBE[0] + CUBE[2] - 20):
            p = shot.pixel(px, py)
            n += max(p) > 140 and max(p) - min(p) > 90
    return n


def copy_demo(src, dst):
    for name in os.listdir(src):
        path = os.path.join(src, name)
        if name in ("cache", "run", "CMakeFiles") or name.startswith("cmake_") or name == "Makefile":
            continue
        if os.path.isdir(path):
            shutil.copytree(path, os.path.join(dst, name))
        else:
            shutil.copy(path, dst)
    os.makedirs(os.path.join(dst, "run"))


def play(x, plexo, top, screenshot):
    out_path, err_path = os.path.join(top, "stdout.txt"), os.path.join(top, "stderr.txt")
    with open(out_path, "wb") as out, open(err_path, "wb") as err:
        # The program ends with this driver, even when a test timeout kills the driver.
        proc = subprocess.Popen([plexo], cwd=os.path.join(top, "run"), env=x.env, stdout=out, stderr=err,
                                preexec_fn=lambda: ctypes.CDLL(None).prctl(1, 9))
    try:
        wid = x.find_window(TITLE, proc)
        x.focus(wid)
        x.move_mouse(wid, 300, 300)             # the playing field, no panel
        time.sleep(1.0)
        first = x.grab(wid)
        expect((first.width, first.height) == (640, 480), "the window is %dx%d, not 640x480" % (
            first.width, first.height))
        # Screenshots are taken again until they show what is expected, for up to 10 s: a
        # slow machine makes the test slower, not wrong.
        second, ok = poll(lambda: x.grab(wid), lambda shot: first.differing_pixels(shot) > 500)
        expect(ok, "the demo does not animate: %d pixels changed" % first.differing_pixels(second))
        for name, panel, want in (("text", INFO, "blue"), ("cube", CUBE, "blue"), ("status", STATUS, "jade")):
            got = hue(second.mean(*margin_point(panel)))
            expect(got == want, "the %s panel shows %s at %r, expected %s" % (name, got, margin_point(panel), want))
        # The cube is drawn by a depth-tested routine: without a depth buffer in vary slot 2
        # it would draw nothing, leaving the panel's dull blue. How much of it is bright
        # depends on how it is turned when the screenshot comes (it turns with the clock, and
        # at some angles only dim faces face the viewer: about 1000 bright pixels, against
        # 1800 to 6500 at most): screenshots are taken again until one shows the cube.
        shot, ok = poll(lambda: x.grab(wid), lambda s: cube_pixels(s) > 1500)
        expect(ok, "the cube panel shows %d bright pixels, expected the cube" % cube_pixels(shot))
        if screenshot:
            shot.save_png(screenshot)

        x.move_mouse(wid, CUBE[0] + 20, CUBE[1] + 40)   # hover over the cube panel
        hovered, ok = poll(lambda: x.grab(wid), lambda shot: hue(shot.mean(*margin_point(CUBE))) == "amber")
        expect(ok, "the hovered cube panel shows %s, expected amber" % hue(hovered.mean(*margin_point(CUBE))))
        got = hue(hovered.mean(*margin_point(INFO)))
        expect(got == "blue", "the text panel shows %s while the cube panel is hovered" % got)

        x.click(1)                                    # next routine
        time.sleep(0.4)
        x.key("space")                                # and the next
        time.sleep(0.4)
        x.move_mouse(wid, INFO[0] + 40, INFO[1] + 100)
        time.sleep(0.3)
        x.click(1)                                    # next page
        time.sleep(0.4)
        x.key("c")                                    # status line to the clipboard
        time.sleep(0.4)
        x.key("Right")
        time.sleep(0.4)
        x.key("Escape")
        try:
            status = proc.wait(15)
        except subprocess.TimeoutExpired:
            raise Failure("the demo did not end within 15 s of Escape")
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    with open(out_path, "rb") as f:
        stdout = f.read().decode("latin-1")
    with open(err_path, "rb") as f:
        stderr = f.read().decode("latin-1")
    sys.stdout.write("--- stdout\n" + stdout + "--- stderr\n" + stderr)
    expect(status == 0, "exit status %d after Escape, expected 0" % status)
    for text in ("the cube now uses shaderlaut", "the cube now uses shaderrumput", "page 2", "bye after"):
        expect(text in stdout, "standard output lacks %r" % text)
    # What the clipboard gave back is the status line the demo put there.
    expect(re.search(r"copied to the clipboard: Plexo demo: \d+ of 10 coins in [\d.]+ s at \d+ frames", stdout),
           "standard output lacks the clipboard's status line")

    cache = os.path.join(top, "cache")
    held = sorted(os.listdir(cache)) if os.path.isdir(cache) else []
    # A masked BMP is copied losslessly under its own name, other BMPs and JPEGs as JPEG
    # copies; PNG files are never copied.
    for name in ("window.bmp", "critters.bmp", "tiles.jpg", "background.jpg", "banner.jpg"):
        expect(name in held, "cache/ lacks %s (holds %s)" % (name, held))
    expect(not [n for n in held if n.endswith(".png")], "cache/ holds a PNG copy: %s" % held)
    expect("window.jpg" not in held, "the colour-keyed skin got a lossy copy: %s" % held)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--plexo", required=True)
    ap.add_argument("--demo", required=True, help="the assembled demo folder (build/demo)")
    ap.add_argument("--screenshot", help="write the first checked screenshot here as PNG")
    a = ap.parse_args()
    plexo = os.path.abspath(a.plexo)
    screenshot = os.path.abspath(a.screenshot) if a.screenshot else None
    top = tempfile.mkdtemp(prefix="plexo-demo-")
    try:
        copy_demo(a.demo, top)
        with XSession() as x:
            play(x, plexo, top, screenshot)
    except (Failure, XError) as e:
        print("FAILED: %s" % e)
        return 1
    finally:
        if not os.environ.get("PLEXO_KEEP_TMP"):
            shutil.rmtree(top, ignore_errors=True)
    if screenshot:
        print("screenshot written to %s" % screenshot)
    print("demo: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
