// text_fixture.h
// What the font and text tests share: an engine with a small scene and the built-in
// routines, a private working folder for font files, a font file builder, and a routine
// that records the glyph quads the rasteriser hands it.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/engine.h"
#include "core/error.h"
#include "core/pool.h"
#include "core/renderer.h"
#include "core/scene.h"
#include "core/vary.h"
#include "shading/registry.h"
#include "text2d/font.h"
#include "text2d/text.h"
#include "tests/unit/common/engine_fixture.h"

namespace text_test {

using namespace plexo;

constexpr int32_t frame_w = 96;
constexpr int32_t frame_h = 64;
constexpr uint32_t backdrop = 0x00203040;

// A font file put together record by record; atlas_bytes are the file's (inverted) bytes.
struct font_file {
    std::vector<std::array<uint8_t, 6>> records;
    int rows = 0;
    std::vector<uint8_t> atlas_bytes;  // 256 * rows; filled with `fill` when left empty
    uint8_t fill = 0xFF;               // 0xFF: no coverage

    font_file& glyph(int code, int u, int v, int w, int h, int xoff) {
        records.push_back({uint8_t(code), uint8_t(u), uint8_t(v), uint8_t(w), uint8_t(h),
                           uint8_t(xoff + 64)});
        return *this;
    }
    std::string bytes() const {
        std::string f(1, char(records.size()));
        for (const auto& r : records) f.append(reinterpret_cast<const char*>(r.data()), 6);
        f += char(rows);
        if (atlas_bytes.empty())
            f.append(size_t(256) * rows, char(fill));
        else
            f.append(reinterpret_cast<const char*>(atlas_bytes.data()), atlas_bytes.size());
        return f;
    }
};

// One glyph quad as a recording routine saw it: its spans, and the draw's atlas.
struct seen_span {
    int32_t row, col, count;
    float u, v, du, dv;
};
struct seen_quad {
    uint32_t texture;         // designation in vary slot 3
    const uint8_t* atlas;     // what that designation resolved to
    int32_t atlas_height;
    std::vector<seen_span> spans;
    int32_t left() const { return spans.empty() ? 0 : spans.front().col; }
    int32_t top() const { return spans.empty() ? 0 : spans.front().row; }
};

// The rasteriser writes vary slot 3 at the start of every draw; the recorder overwrites it
// with a marker at a draw's first span, so a fresh value means a new draw.
constexpr uint32_t draw_marker = 0xFFFFFFF0u;
inline std::vector<seen_quad> seen;

inline void record_span(const plexo_span* s, plexo_context* ctx) {
    if (ctx->vary[PLEXO_VARY_TEXTURE] != draw_marker) {
        seen.push_back({ctx->vary[PLEXO_VARY_TEXTURE], ctx->buffer[PLEXO_VARY_TEXTURE].data,
                        ctx->buffer[PLEXO_VARY_TEXTURE].height, {}});
        ctx->vary[PLEXO_VARY_TEXTURE] = draw_marker;
    }
    seen.back().spans.push_back({s->first / ctx->frame_width, s->first % ctx->frame_width, s->count,
                                 s->start[1], s->start[2], s->step[1], s->step[2]});
}

// The engine fixture with the scene and the built-ins; relative font names resolve in dir_.
class TextTest : public plexo_test::engine_fixture {
protected:
    TextTest() : engine_fixture({frame_w, frame_h, backdrop, true, false}) {}
    void SetUp() override {
        engine_fixture::SetUp();
        seen.clear();
    }

    // Loads the file into the slot with fnt_init and, when asked, swaps in the recorder.
    void load(int slot, const font_file& f, bool recording = false) {
        write("f.fnt", f.bytes());
        fnt_init(slot, "f.fnt");
        if (recording) font_table[slot].shader = &record_span;
    }

    static std::vector<uint32_t> snapshot() { return {frame(), frame() + frame_w * frame_h}; }
};

// A font where every code 32..126 has a 6 x 10 glyph at column = code, advance 5;
// 'j' gives the line height 10 (pitch 11) and 'i' the default advance 4.
inline font_file grid_font() {
    font_file f;
    for (int c = 32; c < 127; ++c) f.glyph(c, c, 0, 6, 10, 0);
    f.rows = 10;
    return f;
}

// Runs f and returns the script_error it throws; fails the test when it throws none.
template <class F> script_error error_of(F&& f) {
    try {
        f();
    } catch (const script_error& e) {
        return e;
    }
    ADD_FAILURE() << "no script_error thrown";
    return script_error(error_kind::pending, "<none>");
}

}  // namespace text_test
