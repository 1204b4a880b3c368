// raster_fixture.h
// What the rasteriser and span routine tests share: an engine, a canvas of pool blocks
// (colour, depth, accumulation, texture, font atlas) with their guard space, a context
// over them, and spans built by hand.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/pool.h"
#include "core/raster.h"
#include "core/raster_walk.h"
#include "core/vary.h"
#include "shading/registry.h"
#include "shading/routines.h"
#include "shading/routines_avx2.h"
#include "tests/unit/common/engine_fixture.h"

namespace raster_test {

using namespace plexo;

inline plexo_buffer buffer_of(void* data, int64_t bytes, int32_t width, int32_t height) {
    const pool_extent e = pool_block_extent(data, bytes);
    return plexo_buffer{static_cast<uint8_t*>(data), bytes, e.before, e.after, width, height};
}

// Pool blocks laid out as the engine lays them out, and a context over them.
struct canvas {
    int32_t w, h;
    uint32_t* colour = nullptr;
    int32_t* depth = nullptr;
    uint32_t* accum = nullptr;
    uint32_t* texture = nullptr;
    uint8_t* atlas = nullptr;
    int32_t atlas_rows;
    plexo_context ctx{};

    canvas(int32_t width, int32_t height, int32_t atlas_rows_ = 64) : w(width), h(height), atlas_rows(atlas_rows_) {
        pool_alloc_frame(colour, w, h);
        pool_alloc_frame(depth, w, h);
        pool_alloc_frame(accum, w, h);
        pool_alloc(texture, 512 * 512 * 4);
        pool_alloc_frame(atlas, 64, atlas_rows);
        bind();
    }
    ~canvas() {
        pool_free(colour);
        pool_free(depth);
        pool_free(accum);
        pool_free(texture);
        pool_free(atlas);
    }
    canvas(const canvas&) = delete;
    canvas& operator=(const canvas&) = delete;

    int64_t pixels() const { return int64_t(w) * h; }
    plexo_buffer colour_buf() { return buffer_of(colour, pixels() * 4, w, h); }
    plexo_buffer depth_buf() { return buffer_of(depth, pixels() * 4, w, h); }
    plexo_buffer accum_buf() { return buffer_of(accum, pixels() * 4, w, h); }
    plexo_buffer texture_buf() { return buffer_of(texture, 512 * 512 * 4, 512, 512); }
    plexo_buffer atlas_buf() { return buffer_of(atlas, int64_t(atlas_rows) * 256, 256, atlas_rows); }

    // The usual binding: colour, depth, texture, accumulation in slots 1 to 4.
    void bind(bool font = false) {
        ctx = plexo_context{};
        ctx.buffer[PLEXO_VARY_TARGET] = colour_buf();
        ctx.buffer[PLEXO_VARY_ZBUFFER] = depth_buf();
        ctx.buffer[PLEXO_VARY_TEXTURE] = font ? atlas_buf() : texture_buf();
        ctx.buffer[PLEXO_VARY_ACCUM] = accum_buf();
        ctx.vary = vary;
        ctx.frame_width = w;
        ctx.frame_height = h;
    }

    void fill_colour(uint32_t c) { std::fill(colour, colour + pixels(), c); }
    void fill_depth(int32_t z) { std::fill(depth, depth + pixels(), z); }
    void fill_texture(uint32_t t) { std::fill(texture, texture + 512 * 512, t); }
    uint32_t& px(int x, int y) { return colour[y * w + x]; }
};

// A span over pixels first .. first + count - 1 with set A lanes a and per-pixel steps s.
inline plexo_span make_span(int32_t first, int32_t count, std::initializer_list<float> a = {},
                            std::initializer_list<float> s = {}) {
    plexo_span sp{};
    sp.first = first;
    sp.count = count;
    sp.inv_count = 1.0f / float(count);
    int i = 0;
    for (float v : a) sp.start[i++] = v;
    i = 0;
    for (float v : s) sp.step[i++] = v;
    return sp;
}

inline uint32_t float_bits(float f) { return std::bit_cast<uint32_t>(f); }

// An engine per test: pool, vary block and the rasteriser's tables.
using engine_test = plexo_test::engine_fixture;

// Indices of the built-in routines the tests name, from the routine table.
constexpr int shader_normal = builtin("shadernormal").index;
constexpr int shader_laut = builtin("shaderlaut").index;
constexpr int shader_rumput = builtin("shaderrumput").index;
constexpr int shader_reflect = builtin("shaderreflect").index;
constexpr int shader_fog = builtin("shaderfog").index;
constexpr int shader_font = builtin("shaderfont").index;
constexpr int shader_prewindow = builtin("shaderprewindow").index;
constexpr int shader_2dwindow = builtin("shader2dwindow").index;
constexpr int shader_2dmul = builtin("shader2dmul").index;
constexpr int shader_2d = builtin("shader2d").index;
constexpr int shader_2dmulover = builtin("shader2dmulover").index;
constexpr int shader_hutan = builtin("shaderhutan").index;
constexpr int shader_kristal = builtin("shaderkristal").index;
constexpr int shader_flat = builtin("shaderflat").index;

// The fast forms at `level` while the guard lives, at the widest level the processor has
// again after it.
struct fast_simd_at {
    explicit fast_simd_at(simd_level level) { set_fast_simd(level); }
    ~fast_simd_at() { set_fast_simd(simd_level::avx2); }
    fast_simd_at(const fast_simd_at&) = delete;
    fast_simd_at& operator=(const fast_simd_at&) = delete;
};

// The two forms of the built-in routines, for tests that hold both to the same table.
struct form {
    const char* name;
    bool fast;
};
inline void PrintTo(const form& f, std::ostream* os) { *os << f.name; }
inline const form forms[] = {{"reference", false}, {"fast", true}};

class routine_test : public engine_test, public ::testing::WithParamInterface<form> {
protected:
    void run(int shader, const plexo_span& sp, canvas& c) {
        builtin_form(builtin_routines[shader], GetParam().fast).proc(&sp, &c.ctx);
    }
};

inline std::string form_name(const ::testing::TestParamInfo<form>& info) { return info.param.name; }

}  // namespace raster_test
