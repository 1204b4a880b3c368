"""The files Plexo's workload scripts load: the texture and background as PNG (PNG files are
never copied to the texture cache), the window skin "window.bmp" and the 16-pixel font, made
by plexo-mkfont from the DejaVu Sans that the pygame and SDL_ttf peers render."""
import os
import subprocess

import bench_common as bc
import plexo_drivelib as images


def write_texture(path):
    data = bc.texture_bytes()
    images.write_png(path, bc.TEX_SIZE, bc.TEX_SIZE, images.words_to_rgb(data))
    return bc.crc(data)


def write_background(path, w=bc.FRAME_W, h=bc.FRAME_H):
    images.write_png(path, w, h, images.words_to_rgb(bc.background_bytes(w, h)))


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


def write_font(path, mkfont):
    """The 16-pixel font, made from DejaVu Sans by plexo-mkfont, as users make theirs."""
    if not mkfont:
        raise RuntimeError("plexo-mkfont is not built: W5 and W6 need it for their font")
    subprocess.run([mkfont, "--quiet", "--range", "32-126", bc.FONT_PATH, str(bc.FONT_PX), path],
                   check=True)


def lay_out(work, mkfont):
    """Writes every asset into the folder `work`; returns the texture's CRC."""
    os.makedirs(work, exist_ok=True)
    crc = write_texture(os.path.join(work, "tex.png"))
    write_background(os.path.join(work, "bg.png"))
    write_window_skin(os.path.join(work, "window.bmp"))
    write_font(os.path.join(work, "bench16.fnt"), mkfont)
    return crc
