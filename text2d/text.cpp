// text.cpp
// Text output and layout: glyph runs, greedy paragraph breaking at spaces, measurement,
// and the fnt_ script methods.
//
// Sections: advances and quads | glyph_run | line breaking | script methods
#include "text2d/text.h"

#include <algorithm>
#include <array>
#include <limits>

#include "core/error.h"
#include "core/fixed.h"
#include "core/raster.h"
#include "core/renderer.h"
#include "core/scene.h"
#include "core/vary.h"

namespace plexo {

namespace {

// [SECTION] advances and quads


int32_t drawing_advance(const tfont& font, uint8_t c) {
    const tglyph& g = font.glyphs[c];
    return g.present ? g.w - g.xoff - 1 : font.default_advance();
}

int32_t layout_advance(const tfont& font, uint8_t c) {
    return c < 32 ? 0 : drawing_advance(font, c);
}

int32_t clamp32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

// Draws count glyphs of text with the pen starting at x; vary slot 11 := clr first.
// Pens are 64-bit so that long texts cannot wrap; a glyph whose quad would leave the
// fixed-point range lies far outside any frame and is not drawn.
void run(const tfont& font, uint32_t designation, int64_t x, int64_t y, uint32_t clr,
         const uint8_t* text, int64_t count) {
    if (vary) vary[PLEXO_VARY_COLOR] = clr;
    trender* renderer = the_scene ? the_scene->renderer : nullptr;
    const bool drawing = renderer && font.shader;
    // The glyphs' quads go to the rasteriser a few dozen at a time, as one draw of many
    // quads (raster_draw_quads: the effects of one draw per glyph, in order).
    constexpr int32_t quads_max = 64;
    std::array<tvertex, 4> quads[quads_max];
    int32_t queued = 0;
    int64_t pen = x;
    for (int64_t i = 0; i < count; ++i) {
        const tglyph& g = font.glyphs[text[i]];
        if (!g.present) {
            pen += font.default_advance();
            continue;
        }
        const int64_t px = pen - g.xoff;
        if (drawing && px >= x_pixel_min && px + g.w <= x_pixel_max && y >= y_pixel_min &&
            y + g.h <= y_pixel_max) {
            quads[queued++] = pixel_quad(static_cast<int32_t>(px), static_cast<int32_t>(y),
                                         static_cast<int32_t>(px + g.w), static_cast<int32_t>(y + g.h), g.u, g.v,
                                         g.u + g.w, g.v + g.h);
            if (queued == quads_max) {
                raster_draw_quads(*renderer, quads, queued, designation, font.shader);
                queued = 0;
            }
        }
        pen = px + g.w - 1;
    }
    if (queued) raster_draw_quads(*renderer, quads, queued, designation, font.shader);
}

const uint8_t* bytes_of(std::string_view text) {
    return reinterpret_cast<const uint8_t*>(text.data());
}

// [SECTION] line breaking
//
// Greedy breaking at spaces. For each line, line(start, count, measured) is called with
// ended = true for a line ended by a break and false for the text's last line. The width
// test is W + a >= mw, so a line never reaches mw. A width break ends the line after its
// last space and scans the characters after that space again; a line without a space ends
// before the character that would reach mw, or after its first character when even that
// one does (every line takes at least one character, so any width makes progress).
// measured: for a break at a space, the width before that space; for a break without a
// space or at a newline, the width of the characters on the line; for the last line, W.
template <class Line>
void break_lines(const tfont& font, const uint8_t* text, int64_t n, int32_t mw, Line&& line) {
    int64_t start = 0, i = 0, width = 0;
    int64_t space = -1, width_at_space = 0;
    while (i < n) {
        const uint8_t c = text[i];
        if (c == ' ') {
            space = i;
            width_at_space = width;
        }
        const int32_t a = layout_advance(font, c);
        if (width + a >= mw) {
            if (space >= 0) {
                line(start, space - start + 1, width_at_space, true);
                start = space + 1;
            } else if (i > start) {
                line(start, i - start, width, true);
                start = i;
            } else {
                line(start, int64_t{1}, int64_t{a}, true);
                start = i + 1;
            }
        } else if (c == '\n') {
            line(start, i - start + 1, width, true);
            start = i + 1;
        } else {
            width += a;
            ++i;
            continue;
        }
        i = start;
        width = 0;
        space = -1;
    }
    if (start < n) line(start, n - start, width, false);
}

}  // namespace

// [SECTION] glyph_run and measurement

void glyph_run(const tfont& font, int32_t x, int32_t y, uint32_t clr, const std::string& text,
               int32_t count) {
    const int64_t n = std::min<int64_t>(count, static_cast<int64_t>(text.size()));
    run(font, font_designation(font_slot_of(font)), x, y, clr, bytes_of(text), n);
}

std::pair<int32_t, int32_t> measure_text(const tfont& font, const std::string& text) {
    int64_t width = 0;
    for (const uint8_t c : text) width += drawing_advance(font, c);
    return {clamp32(width), font.line_height()};
}

void paragraph_out(const tfont& font, int32_t mw, int32_t x, int32_t y, uint32_t clr,
                   const std::string& text) {
    const uint32_t designation = font_designation(font_slot_of(font));
    const uint8_t* t = bytes_of(text);
    const int64_t pitch = int64_t{font.line_height()} + 1;
    int64_t line_y = y;
    break_lines(font, t, static_cast<int64_t>(text.size()), mw,
                [&](int64_t start, int64_t count, int64_t, bool) {
                    run(font, designation, x, line_y, clr, t + start, count);
                    line_y += pitch;
                });
}

std::pair<int32_t, int32_t> measure_paragraph(const tfont& font, const std::string& text,
                                              int32_t wmax) {
    int64_t widest = 0, lines = 0;
    break_lines(font, bytes_of(text), static_cast<int64_t>(text.size()), wmax,
                [&](int64_t, int64_t, int64_t measured, bool ended) {
                    if (ended) widest = std::max(widest, measured);
                    ++lines;
                });
    return {clamp32(widest), clamp32(lines * (int64_t{font.line_height()} + 1))};
}

// [SECTION] script methods

namespace {

const tfont& checked_font(const char* method, int32_t ifnt) {
    check_range(method, "ifnt", ifnt, 0, font_count - 1);
    return font_table[ifnt];
}

void check_position(const char* method, int32_t x, int32_t y) {
    check_range(method, "x", x, x_pixel_min, x_pixel_max);
    check_range(method, "y", y, y_pixel_min, y_pixel_max);
}

}  // namespace

void fnt_textout(int32_t ifnt, int32_t x, int32_t y, int32_t clr, int32_t /*sh*/,
                 std::string_view text) {
    require_scene("fnt_textout");
    const tfont& font = checked_font("fnt_textout", ifnt);
    check_position("fnt_textout", x, y);
    run(font, font_designation(ifnt), x, y, static_cast<uint32_t>(clr), bytes_of(text),
        static_cast<int64_t>(text.size()));
}

void fnt_textout3d(int32_t ifnt, int32_t x, int32_t y, float /*z*/, int32_t clr, int32_t /*sh*/,
                   const std::string& text) {
    require_scene("fnt_textout3d");
    const tfont& font = checked_font("fnt_textout3d", ifnt);
    check_position("fnt_textout3d", x, y);
    run(font, font_designation(ifnt), x, y, static_cast<uint32_t>(clr), bytes_of(text),
        static_cast<int64_t>(text.size()));
}

void fnt_parout(int32_t ifnt, int32_t mw, int32_t x, int32_t y, int32_t clr, int32_t /*sh*/,
                const std::string& text) {
    require_scene("fnt_parout");
    const tfont& font = checked_font("fnt_parout", ifnt);
    check_position("fnt_parout", x, y);
    paragraph_out(font, mw, x, y, static_cast<uint32_t>(clr), text);
}

std::pair<int32_t, int32_t> fnt_textsize(int32_t ifnt, const std::string& text) {
    return measure_text(checked_font("fnt_textsize", ifnt), text);
}

std::pair<int32_t, int32_t> fnt_parsize(int32_t ifnt, int32_t wmax, const std::string& text) {
    const auto [widest, height] = measure_paragraph(checked_font("fnt_parsize", ifnt), text, wmax);
    return {std::max(widest, wmax), height};
}

}  // namespace plexo
