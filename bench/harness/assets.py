"""The files Plexo's workload scripts load: the texture and background as PNG (PNG files are
never copied to the texture cache), the window skin "window.bmp" and the 16-pixel font.

The font is made from DejaVu Sans with pygame, which renders through the same FreeType and
SDL_ttf as the pygame and SDL_ttf peers, so that every program draws the same glyph images.
"""
import os
import struct

import bench_common as bc
import images


def write_texture(path):
    data = bc.texture_bytes()
    images.write_png(path, bc.TEX_SIZE, bc.TEX_SIZE, images.words_to_rgb(data))
    return bc.crc(data)


def write_background(path):
    images.write_png(path, bc.FRAME_W, bc.FRAME_H, images.words_to_rgb(bc.background_bytes()))


def skin_texel(x, y):
    """Skin 0 of the window skin: 24 x 24 texels of 8 x 8 cells; a light rim, a dark line
    inside it, a dark blue centre, the four outermost corner texels keyed out."""
    edge = min(x, y, 23 - x, 23 - y)
    if edge == 0 and (x in (0, 23)) and (y in (0, 23)):
        return bc.KEY
    if edge == 0:
        return 0x00D8E0F0
    if edge == 1:
        return 0x00505870
    return 0x00283050


def write_window_skin(path):
    images.write_bmp(path, 24, 24, [skin_texel(x, y) for y in range(24) for x in range(24)])


def font_glyphs(font, codes):
    """code -> (columns, rows, coverage rows, xoff) for the glyphs pygame renders.

    The file's model draws a glyph `xoff` pixels left of the pen and advances the pen by
    w - xoff - 1. pygame's surface for one character starts min(0, minx) pixels from the pen,
    so xoff = -min(0, minx), and w = advance + xoff + 1 columns are kept from the surface."""
    out = {}
    for code in codes:
        ch = chr(code)
        metrics = font.metrics(ch)[0]
        if metrics is None:
            continue
        minx, _, _, _, advance = metrics
        xoff = -min(0, minx)
        w = advance + xoff + 1
        surf = font.render(ch, True, (255, 255, 255))
        sw, sh = surf.get_size()
        rows = []
        for y in range(sh):
            rows.append(bytes(surf.get_at((x, y)).a if x < sw else 0 for x in range(w)))
        out[code] = (w, sh, rows, xoff)
    return out


def write_font(path, font_path=bc.FONT_PATH, px=bc.FONT_PX):
    """A font file: N, N records (code, u, v, w, h, xoff + 64), R, R rows of 256 bytes of
    255 - coverage. Glyphs are packed left to right in strips one line high, a blank column
    and row between neighbours."""
    os.environ.setdefault("PYGAME_HIDE_SUPPORT_PROMPT", "1")
    import pygame
    pygame.font.init()
    font = pygame.font.Font(font_path, px)
    glyphs = font_glyphs(font, range(32, 127))
    atlas = []  # rows of 256 coverage bytes
    records = []
    u = v = 0
    line = font.get_height()
    for code, (w, h, rows, xoff) in sorted(glyphs.items()):
        if w > 255 or h > 255 or xoff > 191:
            raise ValueError("glyph %d does not fit the font format" % code)
        if u + w > 256:
            u, v = 0, v + line + 1
        while len(atlas) < v + h:
            atlas.append(bytearray(256))
        for y, row in enumerate(rows):
            atlas[v + y][u:u + w] = row
        records.append(struct.pack("6B", code, u, v, w, h, xoff + 64))
        u += w + 1
    if len(atlas) > 255:
        raise ValueError("the atlas needs %d rows, more than 255" % len(atlas))
    with open(path, "wb") as f:
        f.write(bytes([len(records)]))
        f.write(b"".join(records))
        f.write(bytes([len(atlas)]))
        for row in atlas:
            f.write(bytes(255 - b for b in row))
    return len(records), len(atlas)


def lay_out(work):
    """Writes every asset into the folder `work`; returns the texture's CRC."""
    os.makedirs(work, exist_ok=True)
    crc = write_texture(os.path.join(work, "tex.png"))
    write_background(os.path.join(work, "bg.png"))
    write_window_skin(os.path.join(work, "window.bmp"))
    write_font(os.path.join(work, "bench16.fnt"))
    return crc
