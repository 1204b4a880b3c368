// font_pack.cpp
// Glyph cells, shelf packing into the 256-byte-wide atlas, and the font file bytes.
#include "tools/mkfont/font_pack.h"

#include <algorithm>

namespace mkfont {

namespace {

// Packs rendered glyphs into one atlas and turns the result into the bytes of a font file.
// pack_font does the work in passes: it sorts by code, finds a common cell height, fixes the left
// edge and width of each cell, places the inked cells on shelves and then copies their coverage.
// Its limits come from the single-byte fields that font_file_bytes writes later. check_metrics and
// default_advance read the finished cells, while measure also needs the glyphs themselves for
// their advances.
constexpr int atlas_width = 256;
constexpr int max_value = 255;  // u, v, w, h, N and R are single bytes
// The file stores xoff + 64 in one byte, so -64..191 becomes 0..255.
constexpr int xoff_min = -64, xoff_max = 191;

std::string glyph_name(int code) {
    std::string s = "glyph " + std::to_string(code);
    if (code > 32 && code < 127) s += std::string(" ('") + char(code) + "')";
    return s;
}

constexpr int line_height_code = 'j';  // the engine's line height is this glyph's h
constexpr int default_advance_code = 'i';  // its w - 2 advances characters without a glyph

// Whether the glyph has ink in the pen-relative columns from..to-1.
bool has_ink(const glyph_bitmap& g, int from, int to) {
    // Subtracting g.left turns pen-relative columns into bitmap columns; the max and min clip the
    // range to the bitmap, so a range outside it finds no ink.
    for (int y = 0; y < g.rows; ++y)
        for (int x = std::max(0, from - g.left); x < std::min(g.width, to - g.left); ++x)
            if (g.coverage[size_t(y) * g.width + x]) return true;
    return false;
}

// Cell rows down to the lowest row with ink in the cell's columns (the cell's top is `top`
// pixels above the baseline).
int ink_bottom(const glyph_bitmap& g, int left, int w, int top) {
    // Searches upwards from the last row, so the first hit is the lowest ink. With top 12, g.top 9
    // and ink last in bitmap row 8, the cell needs 12 - 9 + 8 + 1 = 12 rows.
    for (int y = g.rows - 1; y >= 0; --y)
        for (int x = std::max(0, left - g.left); x < std::min(g.width, left + w - g.left); ++x)
            if (g.coverage[size_t(y) * g.width + x]) return top - g.top + y + 1;
    return 0;
}

}  // namespace

bool pack_font(const std::vector<glyph_bitmap>& input, int ascent, int descent, packed_font& out,
               std::string& error) {
    out = packed_font{};
    if (input.size() > size_t(max_value)) {
        error = std::to_string(input.size()) + " glyphs; a font file holds at most 255";
        return false;
    }
    std::vector<glyph_bitmap> glyphs = input;
    // Works on a sorted copy: equal codes become neighbours for the duplicate test, and out.cells
    // ends up in code order.
    std::stable_sort(glyphs.begin(), glyphs.end(),
                     [](const glyph_bitmap& a, const glyph_bitmap& b) { return a.code < b.code; });
    for (size_t i = 1; i < glyphs.size(); ++i)
        if (glyphs[i].code == glyphs[i - 1].code) {
            error = glyph_name(glyphs[i].code) + " is given twice";
            return false;
        }

    // The font's own metrics are the minimum, and glyphs can only extend them. With ascent 12 and
    // descent 3, a glyph with top 13 and 18 rows gives 13 + 5 = 18.
    int top = ascent, bottom = descent;  // rows above and below the baseline
    for (const glyph_bitmap& g : glyphs) {
        if (g.rows == 0 || g.width == 0) continue;
        top = std::max(top, g.top);
        bottom = std::max(bottom, g.rows - g.top);
    }
    const int height = top + bottom;
    if (height > max_value) {
        error = "glyphs are " + std::to_string(height) + " pixels tall; at most 255 fit";
        return false;
    }
    out.cell_height = height;

    // Cells: left edge, width, and whether they hold ink. Blank cells have no rows and need
    // no atlas area, except a blank 'j', which keeps the full height over blank columns.
    std::vector<int> lefts(glyphs.size());
    std::vector<bool> inked(glyphs.size());
    int blank_width = 0;
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const glyph_bitmap& g = glyphs[i];
        if (g.code < 0 || g.code > max_value) {
            error = "character code " + std::to_string(g.code) + " is outside 0..255";
            return false;
        }
        const bool ink = g.width > 0 && g.rows > 0;
        // The left edge follows the ink, or the pen for a blank glyph. The other two bounds keep
        // the width from going negative and xoff from falling below -64; ink that starts at column
        // 70 gets a cell from column 64 with empty columns in front.
        const int left = std::min({ink ? g.left : 0, g.advance + 1, -xoff_min});
        if (-left > xoff_max) {
            error = glyph_name(g.code) + " starts " + std::to_string(-left) +
                    " pixels left of the pen; at most 191 fit";
            return false;
        }
        // The cell ends one column past the advance. With left -2 and advance 10 it is 13 wide,
        // covering columns -2 to 10, and xoff is 2.
        const int w = g.advance + 1 - left;
        if (w > max_value) {
            error = glyph_name(g.code) + " needs a cell " + std::to_string(w) +
                    " pixels wide; at most 255 fit";
            return false;
        }
        // Ink to the right of the cell is cut off; the glyph is counted, not refused.
        if (ink && has_ink(g, g.advance + 1, g.left + g.width)) ++out.cropped;
        lefts[i] = left;
        // A bitmap can have a size and still hold no ink within the cell; such a glyph is treated
        // as blank and takes no atlas area of its own.
        inked[i] = ink && has_ink(g, left, left + w);
        if (!inked[i] && g.code == line_height_code) blank_width = w;
    }

    // Shelf packing: rows of cells `height` tall, left to right, in code order.
    int x = 0, shelf = 0;
    bool any = false;
    auto place = [&](int w, glyph_cell& c) {
        // A cell that would cross the right edge starts a new shelf: at x 250, a width of 10
        // reaches 260. An exact 256 still fits, and since no cell is wider than 255, an empty
        // shelf can hold any of them.
        if (x + w > atlas_width) {
            x = 0;
            shelf += height;
        }
        c.u = x;
        c.v = shelf;
        x += w;
        any = true;
    };
    glyph_cell blank;
    if (blank_width > 0) place(blank_width, blank);
    out.cells.resize(glyphs.size());
    for (size_t i = 0; i < glyphs.size(); ++i) {
        glyph_cell& c = out.cells[i];
        c.code = glyphs[i].code;
        c.w = glyphs[i].advance + 1 - lefts[i];
        // 'j' keeps the full height because the line height is read from it. Other cells end at
        // their lowest ink, though each shelf still reserves `height` rows.
        c.h = c.code == line_height_code ? height : inked[i] ? ink_bottom(glyphs[i], lefts[i], c.w, top) : 0;
        c.xoff = -lefts[i];
        if (c.code == line_height_code) out.line_height = height;
        if (inked[i]) {
            place(c.w, c);
        } else if (c.h > 0) {
            // Only a blank 'j' gets here, as other blank cells have no height. It points at the
            // empty area reserved before the loop.
            c.u = blank.u;
            c.v = blank.v;
        }
    }
    // The last shelf counts in full even if its cells are shorter: a shelf at 40 with height 20
    // gives 60 rows.
    out.rows = any ? shelf + height : 0;
    if (out.rows > max_value) {
        error = "the atlas needs " + std::to_string(out.rows) +
                " rows; at most 255 fit (use a smaller size or a shorter code range)";
        return false;
    }

    out.atlas.assign(size_t(atlas_width) * out.rows, 0);
    for (size_t i = 0; i < glyphs.size(); ++i) {
        if (!inked[i]) continue;
        const glyph_bitmap& g = glyphs[i];
        const glyph_cell& c = out.cells[i];
        for (int cy = 0; cy < c.h; ++cy) {
            // Both tops are measured from the baseline, so their difference is the number of empty
            // rows above the glyph: with top 12 and g.top 9, cell row 3 shows bitmap row 0.
            const int iy = cy - (top - g.top);
            // A cell can reach beyond its bitmap on any side; those texels keep the 0 from assign.
            if (iy < 0 || iy >= g.rows) continue;
            for (int cx = 0; cx < c.w; ++cx) {
                const int ix = lefts[i] + cx - g.left;
                if (ix < 0 || ix >= g.width) continue;
                out.atlas[size_t(c.v + cy) * atlas_width + c.u + cx] =
                    g.coverage[size_t(iy) * g.width + ix];
            }
        }
    }
    return true;
}

std::string font_file_bytes(const packed_font& font) {
    std::string f;
    // One byte for the count, six for each cell, one for the rows, then the atlas.
    f.reserve(2 + 6 * font.cells.size() + font.atlas.size());
    f += char(font.cells.size());
    for (const glyph_cell& c : font.cells) {
        // These casts keep the values intact only for a font that pack_font accepted, since it
        // checked the ranges.
        const uint8_t rec[6] = {uint8_t(c.code), uint8_t(c.u), uint8_t(c.v),
                                uint8_t(c.w),    uint8_t(c.h), uint8_t(c.xoff + 64)};
        f.append(reinterpret_cast<const char*>(rec), 6);
    }
    f += char(font.rows);
    // The file holds inverted coverage: an empty texel is 255 and a fully covered one 0.
    for (uint8_t b : font.atlas) f += char(255 - b);
    return f;
}

int default_advance(const packed_font& font) {
    for (const glyph_cell& c : font.cells)
        if (c.code == default_advance_code) return c.w - 2;
    // The same result as a cell of width 0, so check_metrics refuses a font without 'i' by the
    // same test as one whose 'i' is too narrow.
    return -2;
}

bool check_metrics(const packed_font& font, std::string& error) {
    const bool has_j = std::any_of(font.cells.begin(), font.cells.end(),
                                   [](const glyph_cell& c) { return c.code == line_height_code; });
    const bool has_i = std::any_of(font.cells.begin(), font.cells.end(),
                                   [](const glyph_cell& c) { return c.code == default_advance_code; });
    // pack_font sets the line height only at a 'j', so a missing 'j' and one of height 0 both end
    // here; has_j picks the advice that fits.
    if (font.line_height <= 0) {
        error = "the line height comes out as " + std::to_string(font.line_height) +
                ": Plexo takes it from the cell of 'j' (code 106), " +
                (has_j ? "which is empty at this size; use a larger size"
                       : "which the codes given do not hold; add a range that holds it "
                         "(--range 106-106)");
        return false;
    }
    const int advance = default_advance(font);
    if (advance <= 0) {
        error = "the default advance comes out as " + std::to_string(advance) +
                ": Plexo takes it from the cell of 'i' (code 105) less 2, " +
                (has_i ? "which is too narrow at this size; use a larger size"
                       : "which the codes given do not hold; add a range that holds it "
                         "(--range 105-105)");
        return false;
    }
    return true;
}

int measure(const packed_font& font, const std::vector<glyph_bitmap>& glyphs, const std::string& text) {
    const int missing_advance = default_advance(font);
    int width = 0;
    // The text is read byte by byte. As unsigned values, bytes from 128 up match codes 128..255; a
    // signed char would be negative and match none.
    for (unsigned char ch : text) {
        auto g = std::find_if(glyphs.begin(), glyphs.end(),
                              [&](const glyph_bitmap& b) { return b.code == ch; });
        width += g != glyphs.end() ? g->advance : missing_advance;
    }
    return width;
}

}  // namespace mkfont
