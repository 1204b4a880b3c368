# Plexo demo: catch ten coins with the blob under a night sky.
#
# Shows what the module can do, one thing per part of the screen: a JPEG background, bats
# from a colour-keyed BMP, coins, the player and sparkles from a PNG sprite sheet, crystals
# turned by draw_poly, a banner waved by draw_mesh, framed windows with paragraphs of text,
# a cube drawn with the depth-tested routines over a depth buffer given with setvary, the
# mouse (hover and click on the panels), the keyboard, the clipboard, the zoom shortcuts,
# the adaptive frame rate, and a chime for each caught coin (with PLEXO_SOUND=1).
#
# Controls: arrows move, a click sends the blob to the spot, Space (or a click on the cube
# panel) switches the cube's routine, P (or a click on the text panel) turns the page,
# C copies the status line to the clipboard, Ctrl+1/2/3 zoom, Esc ends the demo.
#
# Run it with `make demo`. `plexo main.py --frames N` ends by itself after N frames.
from __future__ import print_function

import math
import sys

import plexo

W, H = 640, 480
TITLE = "Plexo demo"

# Window messages and virtual-key codes, as getevents delivers them.
WM_KEYDOWN, WM_KEYUP = 0x100, 0x101
WM_MOUSEMOVE, WM_LBUTTONDOWN = 0x200, 0x201
VK_ESCAPE, VK_SPACE = 0x1B, 0x20
VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN = 0x25, 0x26, 0x27, 0x28
VK_C, VK_P = 0x43, 0x50

# Texture ids (15 is the window skin that init_plexo loads from window.bmp) and font slots.
TX_SPRITES, TX_CRITTERS, TX_TILES, TX_SHADES, TX_BANNER = 1, 2, 3, 4, 5
F_SMALL, F_TEXT, F_MONO, F_TITLE = 0, 1, 2, 3

# Buffer designations for setvary: spare buffers 0 and 1 of copy_buffer.
DESIG_SPARE0, DESIG_SPARE1 = 2, 3
VARY_ZBUFFER, VARY_ACCUM, VARY_COLOR = 2, 4, 11
DEPTH_FAR = 0x7FFFFFFF

# Window skins in window.bmp.
SKIN_BLUE, SKIN_AMBER, SKIN_JADE, SKIN_ROSE = 0, 1, 2, 3

WHITE, YELLOW, CYAN, PINK, GREY = 0xFFFFFF, 0xFFE080, 0x90F0FF, 0xFFB0D0, 0xC0C8E0

# The eight colour ramps of shades.png (64 texels each) and their hues, for shaderflat.
RAMP_HUES = [(230, 40, 40), (240, 140, 30), (240, 220, 40), (60, 200, 70),
             (40, 200, 220), (50, 90, 230), (160, 70, 220), (170, 170, 170)]

ROUTINES_3D = ["shadernormal", "shaderlaut", "shaderrumput", "shaderkristal", "shaderflat"]

PAGES = [
    ("Welcome",
     "Catch ten coins with the blob. Arrows move it, a click sends it there. "
     "Space or a click on the cube panel switches its routine. C copies the status line "
     "to the clipboard. P or a click here turns the page. Esc ends the demo."),
    ("What you see",
     "A JPEG background, bats from a colour-keyed BMP, coins from a PNG sprite sheet, "
     "crystals turned by draw_poly, a banner waved by draw_mesh, framed windows blurred "
     "over the scene. All made at build time."),
    ("Under the hood",
     "The cube's faces are drawn nearest first over spare buffer 0, its depth buffer "
     "(setvary(2, 2)), which keeps the far faces behind. The frame rate rests at 10 per "
     "second and rises to 20 on a key or the mouse."),
]
# Each page's text fits its panel above the footer, and its title beside "Plexo" inside
# the border: tests/scripts/demo/layout.py holds every page to that.


class Panel(object):
    """A framed window: position in pixels, size in 8-pixel cells."""

    def __init__(self, x, y, cells_w, cells_h, skin):
        self.x, self.y, self.cw, self.ch, self.skin = x, y, cells_w, cells_h, skin
        self.w, self.h = 8 * cells_w + 8, 8 * cells_h + 8

    def contains(self, px, py):
        return self.x <= px < self.x + self.w and self.y <= py < self.y + self.h

    def draw(self, hovered):
        plexo.draw_window(SKIN_AMBER if hovered else self.skin, self.x, self.y, self.cw, self.ch)


INFO = Panel(8, 8, 28, 23, SKIN_BLUE)       # 232 x 192
CUBE = Panel(432, 8, 24, 22, SKIN_BLUE)     # 200 x 184
STATUS = Panel(8, 400, 77, 8, SKIN_JADE)    # 624 x 72
PANELS = [INFO, CUBE, STATUS]
# The text panel's paragraph: its top, width and the top of the footer line below it.
INFO_TEXT_TOP, INFO_TEXT_WIDTH, INFO_FOOTER_TOP = INFO.y + 46, INFO.w - 24, INFO.y + INFO.h - 24


def frame_limit():
    """--frames N on the command line ends the demo by itself after N frames."""
    args = sys.argv[1:]
    for i, a in enumerate(args):
        if a == "--frames" and i + 1 < len(args):
            return int(args[i + 1])
    return 0


def text_width(font, text):
    return plexo.fnt_textsize(font, text)[0]


def load_fonts():
    plexo.fnt_init(F_SMALL, "fonts/sans12.fnt")
    plexo.fnt_init(F_TEXT, "fonts/sans16.fnt")
    plexo.fnt_init(F_MONO, "fonts/mono12.fnt")
    plexo.fnt_init(F_TITLE, "fonts/title24.fnt")


def title_x(title):
    """A page title ends 12 pixels inside the text panel's right border."""
    return INFO.x + INFO.w - 12 - text_width(F_TEXT, title)


def ramp_colour(ramp, t):
    """The colour of ramp `ramp` at brightness t (0..1), as shades.png paints it."""
    r, g, b = RAMP_HUES[ramp]
    if t < 0.75:
        k = t / 0.75
        r, g, b = [c * 0.1 + (c - c * 0.1) * k for c in (r, g, b)]
    else:
        k = (t - 0.75) * 2.4
        r, g, b = [c + (255 - c) * k for c in (r, g, b)]
    return (int(r) << 16) | (int(g) << 8) | int(b)


# ---------------------------------------------------------------------------------------
# The things on the screen


class Sparkle(object):
    LIFE = 0.5

    def __init__(self, x, y, now):
        self.x, self.y, self.t0 = x, y, now

    def alive(self, now):
        return now - self.t0 < self.LIFE

    def draw(self, now, sh2d):
        f = min(7, int((now - self.t0) / self.LIFE * 8))
        x, y = int(self.x) - 16, int(self.y) - 16
        plexo.draw_sprite(TX_SPRITES, x, y, x + 32, y + 32, 32 * f, 64, 32 * f + 32, 96, sh2d)


class Crystal(object):
    """A textured polygon that turns and drifts; draw_poly maps the mosaic onto it."""

    def __init__(self, x, y, sides, radius, spin, vx, vy, shader):
        self.x, self.y, self.sides, self.r = x, y, sides, radius
        self.spin, self.vx, self.vy, self.shader = spin, vx, vy, shader
        self.angle = 0.0

    def update(self, dt):
        self.angle += self.spin * dt
        self.x += self.vx * dt
        self.y += self.vy * dt
        if not self.r < self.x < W - self.r:
            self.vx = -self.vx
            self.x = min(max(self.x, self.r), W - self.r)
        if not 200 + self.r < self.y < 392 - self.r:
            self.vy = -self.vy
            self.y = min(max(self.y, 200 + self.r), 392 - self.r)

    def draw(self):
        vtx = []
        for k in range(self.sides):
            a = 2 * math.pi * k / self.sides
            vtx += [self.x + self.r * math.cos(a + self.angle), self.y + self.r * math.sin(a + self.angle),
                    int(64 + 60 * math.cos(a)), int(64 + 60 * math.sin(a))]
        plexo.draw_poly(TX_TILES, vtx, self.shader)


class Banner(object):
    """A flag on a pole, a grid of quads that draw_mesh waves."""
    COLS, ROWS = 8, 4
    X, Y, FW, FH = 44, 214, 160, 80

    def __init__(self):
        faces = []
        for j in range(self.ROWS):
            for i in range(self.COLS):
                p = j * (self.COLS + 1) + i
                faces += [p, p + 1, p + self.COLS + 2, p + self.COLS + 1]
        self.faces = faces
        uv = []
        for j in range(self.ROWS + 1):
            for i in range(self.COLS + 1):
                uv += [256 * i // self.COLS, 128 * j // self.ROWS]
        self.uv = uv

    def draw(self, now, sh2d):
        plexo.draw_sprite(TX_SHADES, self.X - 4, self.Y - 6, self.X, self.Y + 120, 7 * 64 + 40, 0, 7 * 64 + 40, 8,
                          sh2d)
        vtx = []
        for j in range(self.ROWS + 1):
            for i in range(self.COLS + 1):
                fx = float(i) / self.COLS
                wave = 7 * math.sin(now * 4 - i * 0.9) * fx
                vtx += [self.X + self.FW * fx, self.Y + self.FH * j / self.ROWS + wave]
        plexo.draw_mesh(TX_BANNER, vtx, self.uv, self.faces, sh2d)


# What the panel says under a routine's name: "shaderrumput" also writes each splashed texel
# 320 and 640 pixels earlier in the frame, fixed counts that are one and two rows up in a
# 320-wide frame but half a row in this 640-wide one: a ghost of the cube 320 pixels to its
# left, over the text panel.
ROUTINE_NOTES = {"shaderrumput": "its splashes land 320 px left"}
ROUTINE_HINT = "Space or click: next routine"


class Cube(object):
    """A turning cube drawn with one of the depth-tested routines, nearest face first."""
    CORNERS = [(x, y, z) for x in (-1, 1) for y in (-1, 1) for z in (-1, 1)]
    FACES = [(0, 1, 3, 2), (4, 6, 7, 5), (0, 4, 5, 1), (2, 3, 7, 6), (0, 2, 6, 4), (1, 5, 7, 3)]

    def __init__(self, cx, cy, size):
        self.cx, self.cy, self.size = cx, cy, size
        self.routine = 0
        self.index = [plexo.getshader(name) for name in ROUTINES_3D]

    @property
    def name(self):
        return ROUTINES_3D[self.routine]

    def next_routine(self):
        self.routine = (self.routine + 1) % len(ROUTINES_3D)
        print("plexo demo: the cube now uses %s (shader index %d)" % (self.name, self.index[self.routine]))

    def draw(self, now):
        ay, ax = now * 0.9, now * 0.55
        pts = []
        for x, y, z in self.CORNERS:
            x, z = x * math.cos(ay) - z * math.sin(ay), x * math.sin(ay) + z * math.cos(ay)
            y, z = y * math.cos(ax) - z * math.sin(ax), y * math.sin(ax) + z * math.cos(ax)
            pts.append((x, y, z))
        order = []
        for n, face in enumerate(self.FACES):
            zs = [pts[i][2] for i in face]
            a, b, c = pts[face[0]], pts[face[1]], pts[face[2]]
            # The face normal's component towards the light (up, left, towards the viewer).
            ux, uy, uz = b[0] - a[0], b[1] - a[1], b[2] - a[2]
            vx, vy, vz = c[0] - a[0], c[1] - a[1], c[2] - a[2]
            nx, ny, nz = uy * vz - uz * vy, uz * vx - ux * vz, ux * vy - uy * vx
            ln = math.sqrt(nx * nx + ny * ny + nz * nz) or 1.0
            light = abs(-0.4 * nx - 0.5 * ny - 0.77 * nz) / ln
            order.append((sum(zs) / 4.0, n, face, light))
        order.sort()  # nearest first: the depth buffer keeps later (farther) faces behind
        sh = self.index[self.routine]
        for _, n, face, light in order:
            t = 0.2 + 0.7 * light
            column = n * 64 + int(t * 50)
            vtx = []
            for k, i in enumerate(face):
                x, y, z = pts[i]
                s = self.size * 4.0 / (4.0 + z)
                # The 3D routines read vertex word 4 as the texel column in sixteenths
                # (and row 0): the face takes a short stretch of its colour ramp.
                vtx += [self.cx + x * s, self.cy + y * s, 0, 16 * (column + (10 if k >= 2 else 0))]
            if self.name == "shaderflat":
                plexo.setvary(VARY_COLOR, ramp_colour(n, t))
            plexo.draw_poly(TX_SHADES, vtx, sh)


# ---------------------------------------------------------------------------------------
# The game


class Game(object):
    COINS_PER_ROUND = 10
    SPEED = 170.0

    def __init__(self, now):
        self.sh2d = plexo.getshader("shader2d")
        self.sh_mul = plexo.getshader("shader2dmul")
        self.sh_mulover = plexo.getshader("shader2dmulover")
        self.px, self.py = 300.0, 300.0
        self.target = None
        self.held = set()
        self.mouse = (-1, -1)
        self.page = 0
        self.sparkles = []
        self.crystals = [
            Crystal(120, 330, 6, 26, 0.8, 40, -25, self.sh2d),
            Crystal(420, 260, 8, 30, -0.5, -30, 35, self.sh_mul),
            Crystal(560, 340, 5, 22, 1.3, 25, 30, self.sh_mulover),
        ]
        self.banner = Banner()
        self.cube = Cube(CUBE.x + CUBE.w // 2, CUBE.y + 96, 30)
        self.bats = [(0.0, 60, 70.0), (250.0, 120, 55.0), (470.0, 40, 85.0)]
        self.clip_line = ""
        self.periods = []
        self.best = None
        self.new_round(now)

    # --- rounds and coins
    def new_round(self, now):
        self.caught = 0
        self.round_start = now
        self.round_done = None
        self.coins = [self.place_coin() for _ in range(3)]

    def place_coin(self):
        # Anywhere in the open field below the panels, or in the gap between them.
        if plexo.rnd(3) == 0:
            return (float(248 + plexo.rnd(160)), float(24 + plexo.rnd(150)))
        return (float(24 + plexo.rnd(590)), float(220 + plexo.rnd(150)))

    def elapsed(self, now):
        return (self.round_done or now) - self.round_start

    def status_line(self, now):
        return "Plexo demo: %d of %d coins in %.1f s at %d frames per second" % (
            self.caught, self.COINS_PER_ROUND, self.elapsed(now), self.fps())

    def fps(self):
        recent = self.periods[-10:]
        return int(round(1000.0 * len(recent) / sum(recent))) if recent and sum(recent) > 0 else 0

    # --- input
    def handle(self, events, now):
        """Returns False when the demo should end."""
        for msg, wparam, lparam in events:
            if msg == WM_KEYDOWN:
                if wparam == VK_ESCAPE:
                    return False
                if wparam in (VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN):
                    self.held.add(wparam)
                    self.target = None
                elif wparam == VK_SPACE:
                    self.cube.next_routine()
                elif wparam == VK_P:
                    self.turn_page()
                elif wparam == VK_C:
                    self.copy_status(now)
            elif msg == WM_KEYUP:
                self.held.discard(wparam)
            elif msg == WM_MOUSEMOVE:
                self.mouse = (wparam, lparam)  # already in frame pixels, whatever the zoom
            elif msg == WM_LBUTTONDOWN:
                self.mouse = (wparam, lparam)
                self.click(wparam, lparam, now)
        return True

    def click(self, x, y, now):
        if CUBE.contains(x, y):
            self.cube.next_routine()
        elif INFO.contains(x, y):
            self.turn_page()
        elif STATUS.contains(x, y):
            self.copy_status(now)
        else:
            self.target = (float(x), float(y))
            self.sparkles.append(Sparkle(x, y, now))

    def turn_page(self):
        self.page = (self.page + 1) % len(PAGES)
        print("plexo demo: page %d, %s" % (self.page + 1, PAGES[self.page][0]))

    def copy_status(self, now):
        plexo.toclipboard(self.status_line(now))
        self.clip_line = plexo.getclipboard()
        print("plexo demo: copied to the clipboard: %s" % self.clip_line)

    # --- the world
    def update(self, now, dt):
        dx = (VK_RIGHT in self.held) - (VK_LEFT in self.held)
        dy = (VK_DOWN in self.held) - (VK_UP in self.held)
        if self.target and not (dx or dy):
            tx, ty = self.target
            ddx, ddy = tx - self.px, ty - self.py
            dist = math.sqrt(ddx * ddx + ddy * ddy)
            if dist < 4:
                self.target = None
            else:
                dx, dy = ddx / dist, ddy / dist
        self.px = min(max(self.px + dx * self.SPEED * dt, 16.0), W - 16.0)
        self.py = min(max(self.py + dy * self.SPEED * dt, 16.0), 384.0)
        for c in self.crystals:
            c.update(dt)
        if self.round_done is None:
            for i, (cx, cy) in enumerate(self.coins):
                if abs(cx - self.px) < 22 and abs(cy - self.py) < 22:
                    self.caught += 1
                    self.sparkles.append(Sparkle(cx, cy, now))
                    plexo.sound_play(0, "coin.wav")  # heard with PLEXO_SOUND=1
                    self.coins[i] = self.place_coin()
                    if self.caught == self.COINS_PER_ROUND:
                        self.finish_round(now)
                        break
        elif now - self.round_done > 4:
            self.new_round(now)
        self.sparkles = [s for s in self.sparkles if s.alive(now)]

    def finish_round(self, now):
        self.round_done = now
        took = self.elapsed(now)
        if self.best is None or took < self.best:
            self.best = took
        self.coins = []
        print("plexo demo: %d coins in %.1f s" % (self.COINS_PER_ROUND, took))

    # --- drawing
    def draw(self, now):
        # The depth buffer: every pixel far. scn_clear fills the colour buffer, copy_buffer(0)
        # copies it into spare buffer 0, which vary slot 2 designates; then the background.
        plexo.scn_clear(DEPTH_FAR)
        plexo.copy_buffer(0)
        plexo.scn_reset(1)

        for x0, y, speed in self.bats:
            x = int((x0 + now * speed) % (W + 64)) - 48
            f = int(now * 8 + x0) % 4
            y = int(y + 10 * math.sin(now * 2 + x0))
            plexo.draw_sprite(TX_CRITTERS, x, y, x + 32, y + 24, 32 * f, 0, 32 * f + 32, 24, self.sh2d)
        self.banner.draw(now, self.sh2d)
        for c in self.crystals:
            c.draw()
        f = int(now * 10) % 8
        for cx, cy in self.coins:
            x, y = int(cx) - 16, int(cy) - 16
            plexo.draw_sprite(TX_SPRITES, x, y, x + 32, y + 32, 32 * f, 0, 32 * f + 32, 32, self.sh2d)
        f = int(now * 8) % 8
        x, y = int(self.px) - 16, int(self.py) - 16
        plexo.draw_sprite(TX_SPRITES, x, y, x + 32, y + 32, 32 * f, 32, 32 * f + 32, 64, self.sh2d)
        for s in self.sparkles:
            s.draw(now, self.sh2d)

        for p in PANELS:
            p.draw(p.contains(*self.mouse))
        # The cube before the text panel's text: what "shaderrumput" splashes there stays
        # behind the words.
        self.draw_cube_panel(now)
        self.draw_info()
        self.draw_status(now)
        if self.round_done is not None:
            self.draw_round_done()

    def draw_info(self):
        title, text = PAGES[self.page]
        plexo.fnt_textout(F_TITLE, INFO.x + 12, INFO.y + 10, WHITE, 0, "Plexo")
        plexo.fnt_textout(F_TEXT, title_x(title), INFO.y + 18, YELLOW, 0, title)
        plexo.fnt_parout(F_SMALL, INFO_TEXT_WIDTH, INFO.x + 12, INFO_TEXT_TOP, WHITE, 0, text)
        footer = "page %d of %d: click or P" % (self.page + 1, len(PAGES))
        plexo.fnt_textout(F_SMALL, INFO.x + 12, INFO_FOOTER_TOP, GREY, 0, footer)

    def draw_cube_panel(self, now):
        plexo.fnt_textout(F_TEXT, CUBE.x + 12, CUBE.y + 10, YELLOW, 0, "Depth-tested 3D")
        self.cube.draw(now)
        name = self.cube.name
        plexo.fnt_textout(F_MONO, CUBE.x + (CUBE.w - text_width(F_MONO, name)) // 2, CUBE.y + CUBE.h - 42, CYAN,
                          0, name)
        plexo.fnt_textout(F_SMALL, CUBE.x + 12, CUBE.y + CUBE.h - 24, GREY, 0,
                          ROUTINE_NOTES.get(name, ROUTINE_HINT))

    def draw_status(self, now):
        x, y = STATUS.x + 12, STATUS.y + 10
        # The frame periods of the last 48 frames, 4 ms to a pixel: 50 ms after input,
        # 100 ms when idle.
        for i, ms in enumerate(self.periods[-48:]):
            h = max(1, min(40, int(ms / 4)))
            col = 3 * 64 + 40 if ms < 75 else 1 * 64 + 40
            plexo.draw_sprite(TX_SHADES, x + 3 * i, y + 44 - h, x + 3 * i + 2, y + 44, col, 0, col, 8, self.sh2d)
        plexo.fnt_textout(F_SMALL, x, y + 46, WHITE, 0, "%d fps" % self.fps())
        tx = x + 156
        best = "best %.1f s" % self.best if self.best is not None else "no best yet"
        plexo.fnt_textout(F_TEXT, tx, y, WHITE, 0, "Coins %d of %d   %.1f s   %s" % (
            self.caught, self.COINS_PER_ROUND, self.elapsed(now), best))
        clip = "Clipboard: " + (self.clip_line or "press C to copy the status line")
        plexo.fnt_textout(F_SMALL, tx, y + 20, PINK, 0, clip[:80])
        plexo.fnt_textout(F_SMALL, tx, y + 36, CYAN, 0,
                          "Zoom: Ctrl+1 half, Ctrl+2 normal, Ctrl+3 one and a half.   Esc: quit")

    def draw_round_done(self):
        box = Panel(200, 170, 29, 9, SKIN_ROSE)
        box.draw(False)
        line1 = "Well done!"
        line2 = "%d coins in %.1f s (best %.1f s)" % (self.COINS_PER_ROUND, self.elapsed(0), self.best)
        plexo.fnt_textout(F_TITLE, box.x + (box.w - text_width(F_TITLE, line1)) // 2, box.y + 14, WHITE, 0, line1)
        plexo.fnt_textout(F_TEXT, box.x + (box.w - text_width(F_TEXT, line2)) // 2, box.y + 48, YELLOW, 0, line2)


def main():
    limit = frame_limit()
    # The skin is colour-keyed: loading it masked first keeps its cache copy a lossless BMP
    # (init_plexo's own load of window.bmp then finds that copy).
    plexo.tx_load(15, "window.bmp", 1)
    plexo.init_plexo(1, W, H, [], TITLE)
    try:
        plexo.scn_clear(0)
    except RuntimeError:
        sys.stderr.write("plexo demo: no display available: start it in a desktop session "
                         "or under xvfb-run\n")
        sys.exit(1)

    plexo.scn_background("background.jpg")        # JPEG: a JPEG copy goes to cache/
    plexo.tx_load(TX_SPRITES, "sprites.png", 1)    # PNG: read from the source every time
    plexo.tx_load(TX_CRITTERS, "critters.bmp", 1)  # colour-keyed BMP: a lossless BMP copy
    plexo.tx_load(TX_TILES, "tiles.bmp", 0)        # BMP: a JPEG copy
    plexo.tx_load(TX_SHADES, "shades.png", 0)
    plexo.tx_load(TX_BANNER, "banner.jpg", 0)
    load_fonts()
    plexo.setvary(VARY_ZBUFFER, DESIG_SPARE0)
    plexo.setvary(VARY_ACCUM, DESIG_SPARE1)  # shaderkristal adds into it

    last = plexo.gettime()
    game = Game(last)
    print("plexo demo: %dx%d, Esc ends" % (W, H))
    frames = 0
    while True:
        now = plexo.gettime()
        dt = min(max(now - last, 0.0), 0.2)
        if frames:
            game.periods.append((now - last) * 1000.0)
            del game.periods[:-64]
        last = now
        if not game.handle(plexo.getevents(), now):
            break
        game.update(now, dt)
        game.draw(now)
        plexo.flipbuffer(0)
        frames += 1
        if limit and frames >= limit:
            break
    print("plexo demo: bye after %d frames" % frames)
    sys.stdout.flush()


if __name__ == "__main__":  # a test loads the module to measure its pages
    main()
