// text_pixels_test.cpp
// Pixels of drawn text, held against a plain model: every glyph quad covers columns
// px .. px + w - 1 and rows y .. y + h - 1 of the clip rectangle, samples the atlas where
// the rasteriser's interpolation puts it, and blends with the font routine's formula.
#include "text_fixture.h"

#include <cmath>
#include <random>

namespace text_test {
namespace {

// The font routine on one pixel: coverage a, opacity o, colour c over destination d.
uint32_t blend(uint32_t d, uint32_t c, uint32_t a, uint32_t o, bool& written) {
    written = false;
    if (a < 50) return d;
    const uint32_t a2 = (a * o) >> 8;
    if (a2 == 0) return d;
    written = true;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t dc = (d >> shift) & 255, cc = (c >> shift) & 255;
        out |= (((dc * (255 - a2)) >> 8) + ((cc * a2) >> 8)) << shift;
    }
    return out;
}

// One glyph quad at pixel (px, y) drawn into `frame` the way the rasteriser and the font
// routine do it, with the attribute arithmetic in float32 as the rasteriser steps it.
void model_quad(std::vector<uint32_t>& frame, const tfont& font, const tglyph& g, int64_t px,
                int64_t y, uint32_t colour, uint32_t opacity) {
    const int64_t c0 = std::max<int64_t>(px, 0), c1 = std::min<int64_t>(px + g.w, frame_w);
    const int64_t r0 = std::max<int64_t>(y, 0), r1 = std::min<int64_t>(y + g.h, frame_h);
    if (c0 >= c1 || r0 >= r1) return;
    // Down the edges: v from g.v to g.v + h over h rows, sampled 15/16 into the first row,
    // then stepped past the rows above the clip.
    const float per_row = 16.0f / float(g.h * 16);
    const float v_step = float(g.h) * per_row;
    float v = float(g.v) + v_step * (15.0f / 16.0f);
    if (y < 0) v += v_step * (float(-y * 16) * 0.0625f);
    // Across a row: u from the left edge's value to the right edge's.
    const int32_t count = int32_t(c1 - c0);
    const float u_left = float(g.u + (c0 - px)), u_right = float(g.u + (c1 - px));
    const float inv = 1.0f / float(count);
    const float u_step = (u_right - u_left) * inv;
    for (int64_t r = r0; r < r1; ++r, v += v_step) {
        const int32_t row = int32_t(std::trunc(v));
        float u = u_left;
        for (int64_t c = c0; c < c1; ++c, u += u_step) {
            const int32_t col = int32_t(std::trunc(u)) & 255;
            if (row >= font.atlas_rows) continue;  // past the atlas: nothing to read
            bool written = false;
            uint32_t& d = frame[size_t(r * frame_w + c)];
            d = blend(d, colour, font.atlas[row * 256 + col], opacity, written);
        }
    }
}

// A line of text in the model: pens advance as glyph_run's do.
void model_line(std::vector<uint32_t>& frame, const tfont& font, int64_t x, int64_t y,
                const std::string& text, uint32_t colour, uint32_t opacity) {
    int64_t pen = x;
    for (unsigned char c : text) {
        const tglyph& g = font.glyphs[c];
        if (!g.present) {
            pen += font.default_advance();
            continue;
        }
        const int64_t px = pen - g.xoff;
        model_quad(frame, font, g, px, y, colour, opacity);
        pen = px + g.w - 1;
    }
}

// Glyphs of assorted sizes over an atlas of random coverage: overlapping neighbours
// (positive xoff), cells that wrap past column 255, one that reaches below the atlas.
font_file assorted_font(uint32_t seed) {
    std::mt19937 rng(seed);
    font_file f;
    f.rows = 40;
    f.atlas_bytes.resize(256 * 40);
    for (uint8_t& b : f.atlas_bytes) b = uint8_t(rng());
    const char* letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,!";
    for (int k = 0; letters[k]; ++k) {
        const int w = 1 + int(rng() % 23), h = 3 + int(rng() % 17);
        const int u = int(rng() % 256), v = int(rng() % (40 - h));
        const int xoff = int(rng() % 9) - 3;
        f.glyph(letters[k], u, v, w, h, xoff);
    }
    f.glyph('j', 250, 2, 13, 14, 1);   // columns 250..255 then 0..6
    f.glyph('Q', 10, 30, 9, 19, 0);    // rows 30..48 of a 40-row atlas
    return f;
}

int slot_for(uint32_t seed) { return int(seed % font_count); }

struct pixel_case {
    const char* name;
    int32_t x, y;
    uint32_t colour, opacity;
    std::string text;
};

TEST_F(TextTest, DrawnPixelsFollowTheFontRoutine) {
    const std::vector<pixel_case> cases = {
        {"inside the frame", 4, 6, 0x00FFFFFF, 256, "The quick brown fox, 0123!"},
        {"half opacity", 2, 20, 0x00FF4010, 128, "jumps over the lazy dog"},
        {"low opacity writes less", 0, 30, 0x0000FF00, 60, "Pack my box with jugs."},
        {"zero opacity writes nothing", 0, 40, 0x00FFFFFF, 0, "nothing at all"},
        {"clipped left and top", -13, -7, 0x00C0FFEE, 256, "Qjx wrap Qj"},
        {"clipped right and bottom", 70, 50, 0x00102030, 256, "Right edge Q"},
        {"atlas row limit", 30, 10, 0x00FFFFFF, 256, "QQQQ"},
    };
    for (uint32_t seed : {1u, 2u, 3u}) {
        font_table_release();
        load(slot_for(seed), assorted_font(seed));
        const tfont& font = font_table[slot_for(seed)];
        for (const pixel_case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
            the_scene->renderer->clear(backdrop);
            vary[PLEXO_VARY_OPACITY] = c.opacity;
            std::vector<uint32_t> expected(size_t(frame_w) * frame_h, backdrop);
            model_line(expected, font, c.x, c.y, c.text, c.colour, c.opacity);
            fnt_textout(slot_for(seed), c.x, c.y, int32_t(c.colour), 0, c.text);
            const std::vector<uint32_t> got = snapshot();
            int wrong = 0;
            for (size_t i = 0; i < got.size(); ++i)
                if (got[i] != expected[i] && wrong++ < 5)
                    ADD_FAILURE() << "pixel (" << i % frame_w << ", " << i / frame_w << "): got "
                                  << std::hex << got[i] << ", model " << expected[i];
            EXPECT_EQ(wrong, 0);
            if (c.opacity == 0) {
                EXPECT_EQ(got, std::vector<uint32_t>(got.size(), backdrop));
            }
        }
    }
}

TEST_F(TextTest, DepthOfTextout3dChangesNothing) {
    load(4, assorted_font(7));
    fnt_textout3d(4, 5, 5, 0.0f, 0x00FFEEDD, 0, "Depth test 123");
    const std::vector<uint32_t> near = snapshot();
    the_scene->renderer->clear(backdrop);
    fnt_textout3d(4, 5, 5, 1000.0f, 0x00FFEEDD, 0, "Depth test 123");
    EXPECT_EQ(snapshot(), near);
    the_scene->renderer->clear(backdrop);
    fnt_textout(4, 5, 5, 0x00FFEEDD, 0, "Depth test 123");
    EXPECT_EQ(snapshot(), near);
    EXPECT_NE(near, std::vector<uint32_t>(near.size(), backdrop));
}

TEST_F(TextTest, ParagraphLinesDrawAtTheLinePitch) {
    const font_file f = assorted_font(11);
    load(1, f);
    const tfont& font = font_table[1];
    const int pitch = font.line_height() + 1;
    std::vector<uint32_t> expected(size_t(frame_w) * frame_h, backdrop);
    model_line(expected, font, 3, 2, "ab\n", 0x00FFFFFF, 256);
    model_line(expected, font, 3, 2 + pitch, "cd", 0x00FFFFFF, 256);
    fnt_parout(1, 1000, 3, 2, 0x00FFFFFF, 0, "ab\ncd");
    EXPECT_EQ(snapshot(), expected);
}

}  // namespace
}  // namespace text_test
