"""What the benchmark runs: every program run (a workload in one program, one variant) and
the rows of the table that compare them.

A run is named "<program>.<workload>[.<variant>]"; a row names the runs of its cells. One
run can serve several rows (the memset loop is W0's and W1's limit)."""

PLEXO, PYGAME, SDL2, ALLEGRO, SDLTTF, LIMIT = "Plexo", "pygame", "SDL2", "Allegro 4", "SDL_ttf", "limit"
PEER_COLUMNS = (PYGAME, SDL2, ALLEGRO, SDLTTF)


class RunSpec:
    """kind: plexo (a workload script in a Plexo program), driver (a C++ driver linking the
    engine), peer (a C peer), pygame (the Python 3 peer). args are key=value arguments.
    host is the program that runs a plexo script: plexo (Python 2) or plexo3 (Python 3)."""

    def __init__(self, key, kind, program, args, label, frame=True, env=None, host="plexo",
                 one_core=False):
        self.key, self.kind, self.program, self.args = key, kind, program, list(args)
        self.label, self.frame, self.host = label, frame, host
        self.env = dict(env or {})  # added to the environment of the run
        # The program and the X server share one core for the run (see ONE_CORE_ROUNDS).
        self.one_core = one_core


RUNS = [
    # W0 and the limits
    RunSpec("bulk.fill_pixels", "driver", "bench_bulk", ["op=fill_pixels"], "fill_pixels", False),
    RunSpec("bulk.memset", "driver", "bench_bulk", ["op=memset"], "memset", False),
    RunSpec("bulk.copy_pixels", "driver", "bench_bulk", ["op=copy_pixels"], "copy_pixels", False),
    RunSpec("bulk.memcpy", "driver", "bench_bulk", ["op=memcpy"], "memcpy", False),
    RunSpec("bulk.fill_pixels.big", "driver", "bench_bulk", ["op=fill_pixels", "size=4096x4096"],
            "fill_pixels 64 MiB", False),
    RunSpec("bulk.memset.big", "driver", "bench_bulk", ["op=memset", "size=4096x4096"], "memset 64 MiB", False),
    RunSpec("bulk.copy_pixels.big", "driver", "bench_bulk", ["op=copy_pixels", "size=4096x4096"],
            "copy_pixels 64 MiB", False),
    RunSpec("bulk.memcpy.big", "driver", "bench_bulk", ["op=memcpy", "size=4096x4096"], "memcpy 64 MiB", False),
    RunSpec("bulk.rows_memcpy", "driver", "bench_bulk", ["op=rows_memcpy"], "memcpy of the rows", False),
    RunSpec("bulk.rows_select", "driver", "bench_bulk", ["op=rows_select"], "SSE2 select loop", False),
    # Plexo from scripts, and from C++ where a script cannot time it
    RunSpec("plexo.W1", "plexo", "w1_clear.py", [], "scn_clear"),
    RunSpec("plexo.W2", "plexo", "w2_keyed_copy.py", [], "draw_sprite, shader2d"),
    RunSpec("plexo.W3", "plexo", "w3_sprites.py", [], "draw_sprite loop"),
    RunSpec("plexo.W4", "plexo", "w4_quads.py", [], "draw_poly loop"),
    RunSpec("plexo.W5", "plexo", "w5_text.py", [], "fnt_textout"),
    RunSpec("plexo.W6", "plexo", "w6_frame.py", [], "script methods"),
    RunSpec("plexo.W7", "plexo", "w7_depth.py", [], "draw_poly, shadernormal"),
    RunSpec("draw.W4", "driver", "bench_draw", ["w=W4"], "draw from C++"),
    RunSpec("draw.W7", "driver", "bench_draw", ["w=W7"], "draw from C++"),
    RunSpec("present.W8", "driver", "bench_present", [], "display_present", one_core=True),
    # pygame
    RunSpec("pygame.W1", "pygame", "pygame_peer.py", ["w=W1"], "Surface.fill"),
    RunSpec("pygame.W2.rle", "pygame", "pygame_peer.py", ["w=W2", "rle=1"], "blit, colour key + RLE"),
    RunSpec("pygame.W2", "pygame", "pygame_peer.py", ["w=W2", "rle=0"], "blit, colour key"),
    RunSpec("pygame.W3.atlas", "pygame", "pygame_peer.py", ["w=W3", "sprites=atlas", "rle=0"],
            "blit of texture areas"),
    RunSpec("pygame.W3.tiles", "pygame", "pygame_peer.py", ["w=W3", "sprites=tiles", "rle=0"],
            "blit of tile surfaces"),
    RunSpec("pygame.W3.tiles_rle", "pygame", "pygame_peer.py", ["w=W3", "sprites=tiles", "rle=1"],
            "blit of RLE tile surfaces"),
    RunSpec("pygame.W4", "pygame", "pygame_peer.py", ["w=W4"], "gfxdraw.textured_polygon"),
    RunSpec("pygame.W5.glyphs", "pygame", "pygame_peer.py", ["w=W5", "mode=glyphs"], "cached glyph blits"),
    RunSpec("pygame.W5.render", "pygame", "pygame_peer.py", ["w=W5", "mode=render"], "font.render + blit"),
    RunSpec("pygame.W6", "pygame", "pygame_peer.py", ["w=W6", "rle=0"], "blits, translucent fills"),
    RunSpec("pygame.W6.rle", "pygame", "pygame_peer.py", ["w=W6", "rle=1"], "the same with RLE tiles"),
    # C peers
    RunSpec("sdl2.W2.rle", "peer", "sdl2_peer", ["w=W2", "rle=1"], "SDL_BlitSurface, colour key + RLE"),
    RunSpec("sdl2.W2", "peer", "sdl2_peer", ["w=W2", "rle=0"], "SDL_BlitSurface, colour key"),
    RunSpec("sdl2.W3.atlas", "peer", "sdl2_peer", ["w=W3", "sprites=atlas", "rle=0"],
            "SDL_BlitSurface of texture areas"),
    RunSpec("sdl2.W3.tiles_rle", "peer", "sdl2_peer", ["w=W3", "sprites=tiles", "rle=1"],
            "SDL_BlitSurface of RLE tile surfaces"),
    RunSpec("sdl2.W6", "peer", "sdlttf_peer", ["w=W6"], "SDL_BlitSurface + SDL_ttf glyph cache"),
    RunSpec("sdl2.W4", "peer", "sdl2_peer", ["w=W4"], "SDL_RenderGeometry (software)"),
    RunSpec("sdl2.W8", "peer", "sdl2_peer", ["w=W8", "accel=1"], "SDL_BlitScaled + SDL_UpdateWindowSurface",
            one_core=True),
    RunSpec("sdl2.W8.noaccel", "peer", "sdl2_peer", ["w=W8", "accel=0"], "the same, framebuffer acceleration off",
            one_core=True),
    RunSpec("allegro.W4", "peer", "allegro_peer", ["w=W4"], "polygon3d_f ATEX_MASK"),
    RunSpec("allegro.W7", "peer", "allegro_peer", ["w=W7"], "polygon3d_f ATEX|ZBUF"),
    RunSpec("sdlttf.W5", "peer", "sdlttf_peer", ["w=W5"], "glyph cache blits"),
]
# The typical frame presented to a window 1.5 x the frame, at three frame sizes. flipbuffer
# paces to PLEXO_RATE frames per second; 1000 keeps the pacing out of the figure.
for _w, _h in ((640, 480), (1280, 720), (1920, 1080)):
    _size = "%dx%d" % (_w, _h)
    RUNS += [
        RunSpec("plexo.W6p." + _size, "plexo", "w6_frame.py", ["size=" + _size, "present=1"],
                "script methods + flipbuffer", env={"PLEXO_RATE": "1000"}),
        RunSpec("pygame.W6p." + _size, "pygame", "pygame_peer.py", ["w=W6", "rle=1", "present=1", "size=" + _size],
                "RLE tiles, transform.scale + display.flip"),
        RunSpec("sdl2.W6p." + _size, "peer", "sdlttf_peer", ["w=W6", "present=1", "size=" + _size],
                "SDL_BlitSurface, SDL_ttf, SDL_BlitScaled + SDL_UpdateWindowSurface"),
    ]
# The script workloads from Python 3 too (plexo3.<workload>: the same scripts in plexo3), so
# that Plexo and pygame, which runs in Python 3, are also compared in one interpreter.
PYTHON3_RUNS = ("plexo.W1", "plexo.W3", "plexo.W4", "plexo.W5", "plexo.W6", "plexo.W7")
RUNS += [RunSpec("plexo3" + r.key[len("plexo"):], r.kind, r.program, r.args, r.label, r.frame, r.env,
                 "plexo3")
         for r in RUNS if r.key in PYTHON3_RUNS]
RUN_BY_KEY = {r.key: r for r in RUNS}


class Row:
    """targets maps a column (a peer column, BEST for the best of all peers, LIMIT) to the
    factor Plexo must reach against it. scale divides items per second into the unit.
    pixels is the frame's pixel count where the row's frame time is compared across sizes."""

    def __init__(self, wid, label, unit, plexo, peers, limit=None, targets=None, scale=1.0,
                 extra=(), pixels=None):
        self.wid, self.label, self.unit, self.plexo = wid, label, unit, plexo
        self.peers, self.limit, self.scale = peers, limit, scale
        self.targets = targets if targets is not None else {BEST: 1.5}
        self.extra = list(extra)  # further reference runs, listed in the notes
        self.pixels = pixels


BEST = "best peer"
W3_PEERS = {PYGAME: ["pygame.W3.atlas", "pygame.W3.tiles", "pygame.W3.tiles_rle"],
            SDL2: ["sdl2.W3.atlas", "sdl2.W3.tiles_rle"]}
W4_PEERS = {PYGAME: ["pygame.W4"], SDL2: ["sdl2.W4"], ALLEGRO: ["allegro.W4"]}
W5_PEERS = {PYGAME: ["pygame.W5.glyphs", "pygame.W5.render"], SDLTTF: ["sdlttf.W5"]}

ROWS = [
    Row("W0", "fill_pixels 640x480", "frames/s", "bulk.fill_pixels", {}, "bulk.memset", {LIMIT: 0.9}),
    Row("W0", "copy_pixels 640x480", "frames/s", "bulk.copy_pixels", {}, "bulk.memcpy", {LIMIT: 0.9}),
    Row("W0", "fill_pixels 4096x4096", "frames/s", "bulk.fill_pixels.big", {}, "bulk.memset.big", {LIMIT: 0.9}),
    Row("W0", "copy_pixels 4096x4096", "frames/s", "bulk.copy_pixels.big", {}, "bulk.memcpy.big", {LIMIT: 0.9}),
    Row("W1", "scn_clear from a script", "frames/s", "plexo.W1", {PYGAME: ["pygame.W1"]}, "bulk.memset"),
    Row("W2", "keyed copy 512x480", "Mpixel/s", "plexo.W2",
        {PYGAME: ["pygame.W2.rle", "pygame.W2"], SDL2: ["sdl2.W2.rle", "sdl2.W2"]},
        "bulk.rows_memcpy", {BEST: 4.0}, 1e6, extra=["bulk.rows_select"]),
    Row("W3", "20k 32x32 sprites, script", "sprites/s", "plexo.W3", W3_PEERS, None, {PYGAME: 3.0, SDL2: 2.0}),
    Row("W4", "20k rotated quads, script", "quads/s", "plexo.W4", W4_PEERS),
    Row("W4", "20k rotated quads, C++ draw", "quads/s", "draw.W4", W4_PEERS),
    Row("W5", "2000 lines of 40 chars", "Mglyph/s", "plexo.W5", W5_PEERS, None, {SDLTTF: 1.2, PYGAME: 2.0},
        scale=1e6),
    Row("W6", "typical frame, script", "frames/s", "plexo.W6",
        {PYGAME: ["pygame.W6", "pygame.W6.rle"], SDL2: ["sdl2.W6"]}, None, {PYGAME: 2.0, SDL2: 2.0}),
] + [
    Row("W6", "typical frame %dx%d + present 1.5x" % (w, h), "frames/s", "plexo.W6p.%dx%d" % (w, h),
        {PYGAME: ["pygame.W6p.%dx%d" % (w, h)], SDL2: ["sdl2.W6p.%dx%d" % (w, h)]}, None, {PYGAME: 2.0},
        pixels=w * h)
    for w, h in ((640, 480), (1280, 720), (1920, 1080))
] + [
    Row("W7", "5000 z-buffered tris, script", "tris/s", "plexo.W7", {ALLEGRO: ["allegro.W7"]}),
    Row("W7", "5000 z-buffered tris, C++ draw", "tris/s", "draw.W7", {ALLEGRO: ["allegro.W7"]}),
    Row("W8", "present to a 1.5x window", "frames/s", "present.W8", {SDL2: ["sdl2.W8", "sdl2.W8.noaccel"]}),
]

# Each Python 2 script row is followed by the same row from Python 3, with the same targets.
for _i in range(len(ROWS) - 1, -1, -1):
    _row = ROWS[_i]
    if _row.plexo in PYTHON3_RUNS:
        ROWS.insert(_i + 1, Row(_row.wid, _row.label + " (py3)", _row.unit, "plexo3" + _row.plexo[len("plexo"):],
                                _row.peers, _row.limit, _row.targets, _row.scale, _row.extra, _row.pixels))
        _row.label += " (py2)"

# W8 is a round trip to the X server per frame (SDL waits for the server's copy every frame):
# with the program and the server on different cores, each frame wakes an idle core twice,
# and on a shared machine that swung the peer's figure by half from run to run. Its runs
# are therefore made with the program and the X server on one core (the least busy one,
# chosen once per round for the whole group, Plexo's run and the peers' alike): each
# figure is then the whole cost of a frame, the server's copy included, with no wake-up
# between them; and in at least this many rounds.
ONE_CORE_ROUNDS = 5

# Instructions per item under callgrind, a second figure free of the machine's noise: every
# run of these rows' cells (Plexo and each peer variant).
CALLGRIND_ROWS = ("plexo.W3", "plexo.W5", "plexo.W6")
