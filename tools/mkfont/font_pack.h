// font_pack.h
// Turns rendered glyphs into a Plexo font file: glyph cells packed into the 256-byte-wide
// atlas, one record per glyph, coverage stored inverted. Knows nothing of FreeType.
//
// Cells are top-aligned, as the engine draws them: every cell starts at the font's top line,
// so glyphs keep their vertical place without a baseline. A cell ends below its lowest ink
// (blank glyphs get no rows, so the engine draws nothing for them), except that of 'j',
// which spans the full height down to the font's bottom line: the engine takes the line
// height from it.
// Horizontally a cell runs from its left edge L (at most the ink's left, within -191..64 of
// the pen) to advance + 1, so that the engine's pen advance w - xoff - 1 equals the advance.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mkfont {

// One glyph as a rasteriser gives it: coverage 0..255, rows top first, relative to the pen
// on the baseline (left: ink columns right of the pen, top: ink rows above the baseline).
struct glyph_bitmap {
    int code = 0;       // byte value 0..255 the glyph is stored under
    int advance = 0;    // pen advance in whole pixels
    int left = 0;
    int top = 0;
    int width = 0;
    int rows = 0;
    std::vector<uint8_t> coverage;  // width * rows
};

struct glyph_cell {
    int code = 0, u = 0, v = 0, w = 0, h = 0, xoff = 0;
};

struct packed_font {
    std::vector<glyph_cell> cells;  // in code order
    int rows = 0;                   // atlas rows R
    std::vector<uint8_t> atlas;     // 256 * rows coverage bytes (not yet inverted)
    int cell_height = 0;            // from the top line to the bottom line
    int line_height = 0;            // what the engine takes as line height: h of 'j', or 0
    int cropped = 0;                // glyphs whose ink reached right of advance + 1 (cut off)
};

// Packs the glyphs with cells from `ascent` pixels above the baseline to `descent` pixels
// below it (both widened to the ink's extent). On failure returns false and says why in
// `error`; nothing of `out` is meaningful then.
bool pack_font(const std::vector<glyph_bitmap>& glyphs, int ascent, int descent, packed_font& out,
               std::string& error);

// What the engine takes from the font besides the cells: the pen advance of characters
// without a glyph (w of 'i' minus 2; -2 without an 'i') and the line height (h of 'j').
int default_advance(const packed_font& font);
// False, saying why, when the line height or the default advance comes out as 0 or less:
// text in such a font would pile up on one line or one column.
bool check_metrics(const packed_font& font, std::string& error);

// The file bytes: N, N records (code, u, v, w, h, xoff + 64), R, R rows of 255 - coverage.
std::string font_file_bytes(const packed_font& font);

// Width the engine measures for `text` in the packed font: the sum of the pen advances,
// default advance (w of 'i' minus 2) for characters without a glyph.
int measure(const packed_font& font, const std::vector<glyph_bitmap>& glyphs, const std::string& text);

}  // namespace mkfont
