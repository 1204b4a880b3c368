// glyph_render.h
// FreeType side of the font maker: a TrueType or OpenType face at a pixel size, rendered
// to 8-bit coverage glyphs for a range of byte codes (taken as Latin-1 code points).
#pragma once

#include <string>
#include <vector>

#include "tools/mkfont/font_pack.h"

namespace mkfont {

enum class hinting { normal, light, none };

struct render_request {
    std::string font_path;
    int face_index = 0;
    int pixel_size = 16;
    int first = 32, last = 126;  // inclusive byte codes
    hinting hints = hinting::normal;
};

struct rendered_font {
    std::string family;                // "DejaVu Sans Book"
    std::vector<glyph_bitmap> glyphs;  // codes the face has, in code order
    std::vector<int> missing;          // codes of the range the face has no glyph for
    int ascent = 0;                    // pixels above the baseline (the size's ascender)
    int descent = 0;                   // pixels below it
};

// False with a reason in `error` when the face cannot be opened, sized or rendered.
bool render_glyphs(const render_request& request, rendered_font& out, std::string& error);

}  // namespace mkfont
