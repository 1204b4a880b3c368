// glyph_render.h
// FreeType side of the font maker: a TrueType or OpenType face at a pixel size, rendered
// to 8-bit coverage glyphs for a set of byte codes, each taken as the character the chosen
// code page gives it.
#pragma once

#include <bitset>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/mkfont/font_pack.h"

namespace mkfont {

enum class hinting { normal, light, none };

// Which character a byte code stands for. latin1: the code itself. cp1252: Windows-1252,
// Latin-1 but for 0x80-0x9F (the euro sign, curly quotes, dashes ...), five of which name
// no character.
enum class encoding { latin1, cp1252 };

// The Unicode code point of byte `code` in `enc`; 0 for a code that names no character.
uint32_t code_point(encoding enc, int code);

struct render_request {
    std::string font_path;
    int face_index = 0;
    int pixel_size = 16;
    std::bitset<256> codes;  // the byte codes to render
    encoding enc = encoding::latin1;
    hinting hints = hinting::normal;
};

struct rendered_font {
    std::string family;                // "DejaVu Sans Book"
    std::vector<glyph_bitmap> glyphs;  // codes the face has, in code order
    std::vector<int> missing;          // codes asked for that have no glyph (or no character)
    int ascent = 0;                    // pixels above the baseline (the size's ascender)
    int descent = 0;                   // pixels below it
};

// False with a reason in `error` when the face cannot be opened, sized or rendered.
bool render_glyphs(const render_request& request, rendered_font& out, std::string& error);

}  // namespace mkfont
