#!/usr/bin/env python3
"""pygame from Python 3, the peer of W1 to W6.

  W1  Surface.fill of the whole frame
  W2  one 512 x 480 blit with set_colorkey (rle=1 adds RLEACCEL)
  W3  20,000 colour-keyed 32 x 32 blits from a Python loop: sprites=atlas blits areas of
      the one texture, sprites=tiles one 32 x 32 surface per tile (rle=1 adds RLEACCEL;
      RLE only pays off for tiles, since an area blit walks the encoded rows above it)
  W4  rotated 64 x 64 quads with gfxdraw.textured_polygon (it tiles the texture in screen
      space: pygame has no affine textured polygon)
  W5  2,000 lines of 40 characters: mode=glyphs blits a cached surface per character,
      mode=render calls font.render once per line and blits it
  W6  a typical frame: background blit, 200 sprites (tiles, rle=1 RLE tiles), 20 rendered
      lines, two 160 x 120 panels as translucent fills; size=WxH scales the scene to a
      larger frame, present=1 shows every frame in a window 1.5 x its size (scaled blit to
      the display surface and display.flip)

Usage: pygame_peer.py w=W1..W6 [rle=0|1] [sprites=atlas|tiles] [mode=glyphs|render]
                      [size=WxH] [present=0|1] [budget=s] [frame=path] [batches=N] [check=0]
Output lines as bench_common.h describes."""
import os
import struct
import sys
import time

os.environ.setdefault("PYGAME_HIDE_SUPPORT_PROMPT", "1")
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pygame  # noqa: E402
import pygame.gfxdraw  # noqa: E402

import bench_common as bc  # noqa: E402


def new_frame():
    return pygame.Surface((bc.FRAME_W, bc.FRAME_H), 0, 32)  # masks 0xFF0000, 0xFF00, 0xFF


def surface_from(data, w, h, like):
    s = pygame.Surface((w, h), 0, like)
    view = s.get_buffer()
    view.write(bytes(data), 0)
    del view
    return s


def masked_bytes(surf):
    raw = bytearray(surf.get_buffer().raw)
    raw[3::4] = bytes(len(raw) // 4)
    return raw


def frame_crc(surf):
    return bc.crc(masked_bytes(surf))


def frame_dump(path, surf):
    w, h = surf.get_size()
    with open(path, "wb") as f:
        f.write(b"PLXF" + struct.pack("<II", w, h))
        f.write(masked_bytes(surf))
    print("frame %s" % path)


def sprite_tiles(tex, rle):
    """The texture cut into 32 x 32 surfaces, keyed by their texel position."""
    tiles = {}
    for v in range(0, bc.TEX_SIZE, 32):
        for u in range(0, bc.TEX_SIZE, 32):
            t = tex.subsurface((u, v, 32, 32)).copy()
            t.set_colorkey(bc.KEY, pygame.RLEACCEL if rle else 0)
            tiles[u, v] = t
    return tiles


def run_batches(prepare, work, check, items, budget, args):
    """check=0 leaves the frame checks out (the instruction counts under callgrind)."""
    checking = args.get("check", "1") != "0"
    n = 0
    i = 0
    while i <= n:
        prepare()
        t0 = time.perf_counter()
        work()
        t = time.perf_counter() - t0
        print("batch %d items %d seconds %.9f" % (i, items, t))
        if checking:
            print("crc %08x" % check())
        sys.stdout.flush()
        if i == 0:
            n = bc.batch_count(t, budget, args)
        i += 1


def main():
    a = bc.parse_args(sys.argv[1:])
    w = a.get("w", "")
    budget = float(a.get("budget", "1.0"))
    rle = a.get("rle", "0") == "1"
    mode = a.get("mode", "glyphs")
    items = bc.BATCH.get(w, 0)
    pygame.font.init()

    tex_data = bc.texture_bytes()
    print("texture %08x" % bc.crc(tex_data))
    frame = new_frame()
    tex = surface_from(tex_data, bc.TEX_SIZE, bc.TEX_SIZE, frame)
    tex.set_colorkey(bc.KEY, pygame.RLEACCEL if rle else 0)

    def clear():
        frame.fill(bc.BACK_COLOUR)

    def check():
        return frame_crc(frame)

    if w == "W1":
        def work():
            fill = frame.fill
            for _ in range(items):
                fill(bc.CLEAR_COLOUR)
        run_batches(lambda: None, work, check, items, budget, a)

    elif w == "W2":
        area = pygame.Rect(0, 0, bc.TEX_SIZE, bc.FRAME_H)
        dest = (bc.W2_X, 0)

        def work():
            blit = frame.blit
            for _ in range(items):
                blit(tex, dest, area)
        run_batches(clear, work, check, items * bc.TEX_SIZE * bc.FRAME_H, budget, a)

    elif w == "W3":
        if a.get("sprites", "atlas") == "tiles":
            # One surface per 32 x 32 tile, as pygame programs usually hold their sprites.
            tiles = sprite_tiles(tex, rle)
            sprites = [(tiles[u, v], (x, y)) for x, y, u, v in bc.w3_sprites()]

            def work():
                blit = frame.blit
                for tile, pos in sprites:
                    blit(tile, pos)
        else:
            sprites = bc.w3_sprites()

            def work():
                blit = frame.blit
                for x, y, u, v in sprites:
                    blit(tex, (x, y), (u, v, 32, 32))
        run_batches(clear, work, check, items, budget, a)

    elif w == "W4":
        # textured_polygon takes whole pixels; the texture is offset so that each quad
        # shows its own 64 x 64 region near its centre (screen-space tiling, not rotated).
        # It blits one row at a time, which RLE makes many times slower (each row blit
        # walks the encoded rows above it), so the key is set without RLE here.
        tex.set_colorkey(bc.KEY, 0)
        quads = []
        for q in bc.w4_quads():
            pts = [(int(round(x)), int(round(y))) for x, y, _, _ in q]
            cx = int(round(sum(x for x, _, _, _ in q) / 4.0))
            cy = int(round(sum(y for _, y, _, _ in q) / 4.0))
            u0 = min(u for _, _, u, _ in q)
            v0 = min(v for _, _, _, v in q)
            quads.append((pts, cx - bc.QUAD_SIDE // 2 - u0, cy - bc.QUAD_SIDE // 2 - v0))

        def work():
            tp = pygame.gfxdraw.textured_polygon
            for pts, tx, ty in quads:
                tp(frame, pts, tex, tx, ty)
        run_batches(clear, work, check, items, budget, a)

    elif w in ("W5", "W6"):
        font = pygame.font.Font(bc.FONT_PATH, bc.FONT_PX)
        colour = ((bc.TEXT_COLOUR >> 16) & 0xFF, (bc.TEXT_COLOUR >> 8) & 0xFF, bc.TEXT_COLOUR & 0xFF)
        if w == "W5":
            lines = bc.w5_lines()
            if mode == "glyphs":
                cache = {}
                for ch in set(bc.TEXT_ALPHABET):
                    minx, _, _, _, adv = font.metrics(ch)[0]
                    cache[ch] = (font.render(ch, True, colour), min(0, minx), adv)

                def work():
                    blit = frame.blit
                    for x, y, text in lines:
                        pen = x
                        for ch in text:
                            g, lead, adv = cache[ch]
                            blit(g, (pen + lead, y))
                            pen += adv
            else:
                def work():
                    blit = frame.blit
                    render = font.render
                    for x, y, text in lines:
                        blit(render(text, True, colour), (x, y))
            run_batches(clear, work, check, items * bc.W5_LINE, budget, a)
        else:
            scene = bc.W6Scene(*bc.parse_size(a.get("size", "")))
            if scene.w != bc.FRAME_W or scene.h != bc.FRAME_H:
                frame = pygame.Surface((scene.w, scene.h), 0, 32)
            back = surface_from(bc.background_bytes(scene.w, scene.h), scene.w, scene.h, frame)
            tiles = sprite_tiles(tex, rle)
            sprites = [(tiles[u, v], (x, y)) for x, y, u, v in scene.sprites]
            lines = scene.lines
            panels = []
            for x, y, cw, ch in scene.windows:
                panel = pygame.Surface((8 * cw + 8, 8 * ch + 8), pygame.SRCALPHA, 32)
                panel.fill((40, 60, 110, 160))
                panels.append((panel, (x, y)))
            screen = None
            if a.get("present", "0") == "1":
                screen = pygame.display.set_mode((scene.w * 3 // 2, scene.h * 3 // 2))
            scale = pygame.transform.scale
            flip = pygame.display.flip
            frames = scene.frames

            def work():
                blit = frame.blit
                render = font.render
                for _ in range(frames):
                    blit(back, (0, 0))
                    for tile, pos in sprites:
                        blit(tile, pos)
                    for panel, pos in panels:
                        blit(panel, pos)
                    for x, y, text in lines:
                        blit(render(text, True, colour), (x, y))
                    if screen is not None:
                        scale(frame, screen.get_size(), screen)
                        flip()
            run_batches(lambda: None, work, check, frames, budget, a)
    else:
        sys.stderr.write("pygame_peer: unknown workload '%s' (W1..W6)\n" % w)
        return 2

    if "frame" in a:
        frame_dump(a["frame"], frame)
    return 0


if __name__ == "__main__":
    sys.exit(main())
