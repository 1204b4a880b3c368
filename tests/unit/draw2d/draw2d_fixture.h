// draw2d_fixture.h
// What the 2D drawing tests share: an engine with a 64 x 48 scene and the built-in routines,
// a script list stand-in, a routine that records the draws it sees, and texture helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/error.h"
#include "core/raster.h"
#include "core/renderer.h"
#include "core/scene.h"
#include "core/texture.h"
#include "core/vary.h"
#include "shading/registry.h"
#include "text2d/draw2d.h"
#include "text2d/draw2d_quads.h"
#include "tests/unit/common/engine_fixture.h"

namespace draw2d_test {

using namespace plexo;

constexpr int32_t frame_w = 64;
constexpr int32_t frame_h = 48;
constexpr uint32_t backdrop = 0x00123456;

// A script list as the host hands it over: reading outside it, or at fail_at, throws
// script_error(pending) the way the interpreter's IndexError / TypeError reach the engine;
// reading at unholdable_at throws number_out_of_range with unholdable_text, as for a long
// of hundreds of digits or a nan read as a whole number.
struct fake_list : number_list {
    std::vector<double> items;
    int64_t fail_at = -1;
    int64_t unholdable_at = -1;
    std::string unholdable_text;
    std::vector<int64_t> reads;

    fake_list() = default;
    fake_list(std::initializer_list<double> v) : items(v) {}

    int64_t length() override { return static_cast<int64_t>(items.size()); }
    double number(int64_t i) override { return at(i); }
    int64_t integer(int64_t i) override { return static_cast<int64_t>(at(i)); }

    double at(int64_t i) {
        reads.push_back(i);
        if (i == fail_at || i < 0 || i >= length())
            throw script_error(error_kind::pending, "IndexError: list index out of range");
        if (i == unholdable_at)
            throw number_out_of_range{unholdable_text};
        return items[static_cast<size_t>(i)];
    }
};

// One draw as a recording routine saw it: the texture designation of the draw and its spans.
struct seen_span {
    int32_t first, count;
    float u, v, du, dv;
};
struct seen_draw {
    int tag;
    uint32_t texture;
    std::vector<seen_span> spans;
};

// The rasteriser writes the draw's texture designation into vary slot 3 at the start of
// every draw; a recording routine overwrites it with this marker at its first span, so the
// next draw shows up as a slot that no longer holds the marker.
constexpr uint32_t draw_marker = 0xFFFFFFF0u;
inline std::vector<seen_draw> seen;

inline void note_span(int tag, const plexo_span* s, plexo_context* ctx) {
    if (ctx->vary[PLEXO_VARY_TEXTURE] != draw_marker) {
        seen.push_back({tag, ctx->vary[PLEXO_VARY_TEXTURE], {}});
        ctx->vary[PLEXO_VARY_TEXTURE] = draw_marker;
    }
    seen.back().spans.push_back({s->first, s->count, s->start[1], s->start[2], s->step[1], s->step[2]});
}
template <int tag> void record(const plexo_span* s, plexo_context* ctx) { note_span(tag, s, ctx); }

// The texel block of texture id (a load of a missing file gives the texture its block).
inline uint32_t* texels(int32_t id) {
    ttexture& t = texture_at(id);
    if (!t.texels) t.load_file("draw2d-test-no-such-image.bmp");
    EXPECT_NE(t.texels, nullptr);
    return t.texels;
}
// A texel value that tells where it is; never the key colour.
inline uint32_t where(int32_t u, int32_t v) {
    return 0x01000000u | (static_cast<uint32_t>(v) << 12) | static_cast<uint32_t>(u);
}
inline void fill_where(int32_t id) {
    uint32_t* t = texels(id);
    for (int v = 0; v < 512; ++v)
        for (int u = 0; u < 512; ++u) t[v * 512 + u] = where(u, v);
}

// The engine fixture with the scene and the built-ins, then a recorder and a missing routine.
class Draw2d : public plexo_test::engine_fixture {
protected:
    int32_t sh_2d = 0, sh_record = 0, sh_missing = 0;

    Draw2d() : engine_fixture({frame_w, frame_h, backdrop, true, false}) {}
    void SetUp() override {
        engine_fixture::SetUp();
        sh_2d = find_shader("shader2d");
        sh_record = shader_count();
        register_shader("record", &record<0>);
        sh_missing = shader_count();
        register_shader("missing", nullptr);  // a library name the library does not export
        seen.clear();
    }

    static uint32_t pixel(int x, int y) { return frame()[y * frame_w + x]; }
    static std::vector<uint32_t> snapshot() { return {frame(), frame() + frame_w * frame_h}; }
};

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

}  // namespace draw2d_test
