// font.h
// Bitmap fonts: 10 slots of 256 glyph rectangles in an 8-bit coverage atlas 256 bytes wide.
#pragma once

#include <cstdint>
#include <string>
#include "core/raster.h"

namespace plexo {

struct tglyph {
    int32_t u = 0, v = 0, w = 0, h = 0;
    int32_t xoff = 0;     // -64..191: drawn xoff pixels left of the pen
    uint8_t present = 0;
};

struct tfont {
    span_routine shader;  // draws the glyph quads
    uint8_t* atlas = nullptr;  // rows of 256 coverage bytes, a frame block of width 64
    int32_t atlas_rows = 0;
    tglyph glyphs[256];

    int32_t default_advance() const { return glyphs[105].w - 2; }
    int32_t line_height() const { return glyphs[106].h; }
};

constexpr int font_count = 10;
extern tfont font_table[font_count];

// Reads a font file into a slot; every problem is silent and leaves the slot consistent.
// False only when there is no such file (fnt_init then writes a hint line).
bool load_font(int32_t slot, const std::string& path);
void font_table_release();  // frees every atlas (the host calls it at tear-down)

// The designation a slot's atlas is registered under (PLEXO_DESIG_FONT0 + slot; none outside 0..9).
uint32_t font_designation(int32_t slot);
// The slot index of an entry of font_table; -1 for a font that is not in the table.
int32_t font_slot_of(const tfont& font);

// Script method fnt_init (ValueError for ifnt outside 0..9).
void fnt_init(int32_t ifnt, const std::string& name);

}  // namespace plexo
