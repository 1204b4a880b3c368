// text.h
// Text output and layout in bitmap fonts: one glyph quad per present character, drawn
// with the font's own routine.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include "text2d/font.h"

namespace plexo {

// Draws the first count characters (at most the text's length) with the pen from x; vary
// slot 11 := clr first, also when nothing is drawn. The quads name the atlas by the slot's
// designation, so a font that is not an entry of font_table draws without an atlas.
void glyph_run(const tfont& font, int32_t x, int32_t y, uint32_t clr, const std::string& text,
               int32_t count);
std::pair<int32_t, int32_t> measure_text(const tfont& font, const std::string& text);
void paragraph_out(const tfont& font, int32_t mw, int32_t x, int32_t y, uint32_t clr,
                   const std::string& text);
std::pair<int32_t, int32_t> measure_paragraph(const tfont& font, const std::string& text,
                                              int32_t wmax);

// Script methods (ValueError for ifnt outside 0..9; output methods need the scene).
void fnt_textout(int32_t ifnt, int32_t x, int32_t y, int32_t clr, int32_t sh, std::string_view text);
void fnt_textout3d(int32_t ifnt, int32_t x, int32_t y, float z, int32_t clr, int32_t sh,
                   const std::string& text);
void fnt_parout(int32_t ifnt, int32_t mw, int32_t x, int32_t y, int32_t clr, int32_t sh,
                const std::string& text);
std::pair<int32_t, int32_t> fnt_textsize(int32_t ifnt, const std::string& text);
std::pair<int32_t, int32_t> fnt_parsize(int32_t ifnt, int32_t wmax, const std::string& text);

}  // namespace plexo
