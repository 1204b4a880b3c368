// raster_bench.cpp
// The rasteriser and the span routines, through raster_draw into a 640 x 480 renderer:
//  - "shader2d" at one texel per pixel over 512 x 480 (Mpixels/s), beside the limit loops
//    (memcpy of the same bytes, a branch-free SSE2 compare-and-select, and AVX2 where the
//    processor has it);
//  - 64 x 64 quads rotated by 30 degrees, colour-keyed (quads/s);
//  - 5,000 depth-buffered textured triangles of about 40 x 40 pixels with "shadernormal"
//    (triangles/s);
//  - every working routine in its fast and its reference form on the same workload.
#include <benchmark/benchmark.h>

#include <emmintrin.h>
#include <immintrin.h>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "core/bulk.h"
#include "core/engine.h"
#include "core/pool.h"
#include "core/raster.h"
#include "core/renderer.h"
#include "core/vary.h"
#include "shading/routines.h"

namespace {

using namespace plexo;

constexpr int32_t W = 640, H = 480;
constexpr uint32_t key = 0x00FF00FF;

// One engine for the whole run: a renderer, a texture with some key texels, a depth buffer
// (spare buffer 0, designation 2), an accumulation buffer (spare 1) and a font atlas.
struct world {
    trender* r = nullptr;
    uint32_t* texels = nullptr;
    uint8_t* atlas = nullptr;

    world() {
        engine_start();
        r = new trender(W, H);
        pool_alloc(texels, 512 * 512 * 4);
        std::mt19937 rng(1);
        for (int i = 0; i < 512 * 512; ++i) texels[i] = (rng() % 8 == 0) ? key : (rng() & 0x00FFFFFF);
        pool_alloc_frame(atlas, 64, 256);
        for (int i = 0; i < 256 * 256; ++i) atlas[i] = uint8_t(rng());
        const pool_extent te = pool_block_extent(texels, 512 * 512 * 4);
        designation_set(PLEXO_DESIG_TEXTURE0, plexo_buffer{reinterpret_cast<uint8_t*>(texels), 512 * 512 * 4,
                                                           te.before, te.after, 512, 512});
        const pool_extent ae = pool_block_extent(atlas, 256 * 256);
        designation_set(PLEXO_DESIG_FONT0, plexo_buffer{atlas, 256 * 256, ae.before, ae.after, 256, 256});
        vary[PLEXO_VARY_ZBUFFER] = PLEXO_DESIG_SPARE0;
        vary[PLEXO_VARY_ACCUM] = PLEXO_DESIG_SPARE0 + 1;
        vary[PLEXO_VARY_STRIDE] = W;
        vary[PLEXO_VARY_COLOR] = 0x00C08040;
        vary[PLEXO_VARY_OPACITY] = 200;
        vary[PLEXO_VARY_DITHER] = 0x55555555;
    }
    int32_t* depth() { return reinterpret_cast<int32_t*>(r->copy_buffers[0]); }
};

world& the_world() {
    static world w;
    return w;
}

tvertex vtx(double x, double y, int32_t a0, int32_t a1, int32_t a2, int32_t a3 = 0) {
    tvertex v{};
    v.x = int32_t(std::lround(x * 65536));
    v.y = int32_t(std::lround(y * 16));
    v.attr[0] = a0;
    v.attr[1] = a1;
    v.attr[2] = a2;
    v.attr[3] = a3;
    return v;
}

// ---- workloads ----

struct polygon {
    std::vector<tvertex> v;
    uint32_t texture;
};

// A 512 x 480 sprite at one texel per pixel (u, v whole texels in attributes 1 and 2).
std::vector<polygon> big_sprite() {
    return {{{vtx(64, 0, 0, 0, 0), vtx(576, 0, 0, 512, 0), vtx(576, 480, 0, 512, 480), vtx(64, 480, 0, 0, 480)},
             PLEXO_DESIG_TEXTURE0}};
}

// n 64 x 64 quads rotated by 30 degrees, spread over the frame, texels 0..64 (whole
// texels for the 2D routines; sixteenths and a depth for the 3D ones).
std::vector<polygon> rotated_quads(int n, bool sixteenths) {
    std::vector<polygon> out;
    std::mt19937 rng(7);
    const double c = std::cos(M_PI / 6), s = std::sin(M_PI / 6);
    const double corner[4][2] = {{-32, -32}, {32, -32}, {32, 32}, {-32, 32}};
    const int32_t uv[4][2] = {{0, 0}, {64, 0}, {64, 64}, {0, 64}};
    for (int i = 0; i < n; ++i) {
        const double cx = 46 + rng() % (W - 92), cy = 46 + rng() % (H - 92);
        polygon p{{}, PLEXO_DESIG_TEXTURE0};
        for (int k = 0; k < 4; ++k) {
            const double x = cx + c * corner[k][0] - s * corner[k][1], y = cy + s * corner[k][0] + c * corner[k][1];
            const int32_t z = int32_t(rng() % 100000);
            if (sixteenths) p.v.push_back(vtx(x, y, z, 0, uv[k][0] * 16, uv[k][1] * 16));
            else p.v.push_back(vtx(x, y, z, uv[k][0], uv[k][1], 0));
        }
        out.push_back(p);
    }
    return out;
}

// n triangles of about 40 x 40 pixels (about 800 pixels each), random depths.
std::vector<polygon> triangles(int n) {
    std::vector<polygon> out;
    std::mt19937 rng(11);
    for (int i = 0; i < n; ++i) {
        const double x = rng() % (W - 44) + 2, y = rng() % (H - 44) + 2;
        const double a = (rng() % 628) / 100.0;
        // A right triangle with 40-pixel legs, turned by a, kept inside the frame.
        const double cx = x + 20, cy = y + 20;
        polygon p{{}, PLEXO_DESIG_TEXTURE0};
        const double pts[3][2] = {{-20, -20}, {20, -20}, {-20, 20}};
        for (int k = 0; k < 3; ++k) {
            const double px = cx + std::cos(a) * pts[k][0] - std::sin(a) * pts[k][1];
            const double py = cy + std::sin(a) * pts[k][0] + std::cos(a) * pts[k][1];
            p.v.push_back(vtx(std::clamp(px, 0.0, double(W)), std::clamp(py, 0.0, double(H)),
                              int32_t(rng() % 1000000), 0, int32_t((pts[k][0] + 20) * 16 * 1.6),
                              int32_t((pts[k][1] + 20) * 16 * 1.6)));
        }
        out.push_back(p);
    }
    return out;
}

int64_t covered_pixels(const std::vector<polygon>& polys) {
    static int64_t count;
    count = 0;
    world& w = the_world();
    for (const auto& p : polys)
        w.r->draw(p.v.data(), int32_t(p.v.size()), p.texture,
                  [](const plexo_span* sp, plexo_context*) { count += sp->count; });
    return count;
}

void run(benchmark::State& state, const std::vector<polygon>& polys, span_routine proc, bool reset_depth,
         const char* unit, double per_iteration) {
    world& w = the_world();
    const int64_t pixels = covered_pixels(polys);
    for (auto _ : state) {
        if (reset_depth) fill_pixels(reinterpret_cast<uint32_t*>(w.depth()), 0x7FFFFFFF, W * H);
        for (const auto& p : polys) w.r->draw(p.v.data(), int32_t(p.v.size()), p.texture, proc);
        benchmark::ClobberMemory();
    }
    state.counters["Mpixels/s"] = benchmark::Counter(double(pixels) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters[unit] = benchmark::Counter(per_iteration, benchmark::Counter::kIsIterationInvariantRate);
}

// The form of routine `sh` a registration with use_fast_routines(fast) gives.
span_routine form_of(int sh, bool fast) { return builtin_form(builtin_routines[sh], fast); }

// ---- the headline figures ----

void BM_Shader2dUnitSprite(benchmark::State& state) {
    run(state, big_sprite(), form_of(builtin("shader2d").index, state.range(0)), false, "sprites/s", 1);
}
BENCHMARK(BM_Shader2dUnitSprite)->ArgName("fast")->Arg(1)->Arg(0);

// The limits: the same 512 x 480 texels onto the frame.
void BM_LimitMemcpy(benchmark::State& state) {
    world& w = the_world();
    for (auto _ : state) {
        for (int y = 0; y < 480; ++y) std::memcpy(w.r->current + y * W + 64, w.texels + y * 512, 512 * 4);
        benchmark::ClobberMemory();
    }
    state.counters["Mpixels/s"] = benchmark::Counter(512 * 480 / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LimitMemcpy);

void BM_LimitSelectSse2(benchmark::State& state) {
    world& w = the_world();
    const __m128i k = _mm_set1_epi32(int(key));
    for (auto _ : state) {
        for (int y = 0; y < 480; ++y) {
            uint32_t* d = w.r->current + y * W + 64;
            const uint32_t* t = w.texels + y * 512;
            for (int x = 0; x < 512; x += 4) {
                const __m128i tv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t + x));
                const __m128i dv = _mm_load_si128(reinterpret_cast<const __m128i*>(d + x));
                const __m128i m = _mm_cmpeq_epi32(tv, k);
                _mm_store_si128(reinterpret_cast<__m128i*>(d + x), _mm_or_si128(_mm_and_si128(m, dv), _mm_andnot_si128(m, tv)));
            }
        }
        benchmark::ClobberMemory();
    }
    state.counters["Mpixels/s"] = benchmark::Counter(512 * 480 / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LimitSelectSse2);

__attribute__((target("avx2"))) void select_avx2(uint32_t* frame, const uint32_t* texels) {
    const __m256i k = _mm256_set1_epi32(int(key));
    for (int y = 0; y < 480; ++y) {
        uint32_t* d = frame + y * W + 64;
        const uint32_t* t = texels + y * 512;
        for (int x = 0; x < 512; x += 8) {
            const __m256i tv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t + x));
            const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + x));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + x), _mm256_blendv_epi8(tv, dv, _mm256_cmpeq_epi32(tv, k)));
        }
    }
}
void BM_LimitSelectAvx2(benchmark::State& state) {
    if (!__builtin_cpu_supports("avx2")) {
        state.SkipWithError("no AVX2");
        return;
    }
    world& w = the_world();
    for (auto _ : state) {
        select_avx2(w.r->current, w.texels);
        benchmark::ClobberMemory();
    }
    state.counters["Mpixels/s"] = benchmark::Counter(512 * 480 / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LimitSelectAvx2);

void BM_RotatedQuads(benchmark::State& state) {
    static const auto quads = rotated_quads(1000, false);
    run(state, quads, form_of(builtin("shader2d").index, state.range(0)), false, "quads/s", 1000);
}
BENCHMARK(BM_RotatedQuads)->ArgName("fast")->Arg(1)->Arg(0);

void BM_DepthTriangles(benchmark::State& state) {
    static const auto tris = triangles(5000);
    run(state, tris, form_of(builtin("shadernormal").index, state.range(0)), true, "triangles/s", 5000);
}
BENCHMARK(BM_DepthTriangles)->ArgName("fast")->Arg(1)->Arg(0);

// ---- every working routine, fast against reference ----

// Arguments: routine index, fast (1) or reference (0), workload: 0 sprites at one texel
// per pixel, 1 rotated quads.
void BM_Routine(benchmark::State& state) {
    const int sh = int(state.range(0));
    const bool three_d = sh == builtin("shadernormal").index || sh == builtin("shaderlaut").index ||
                         sh == builtin("shaderrumput").index || sh == builtin("shaderkristal").index ||
                         sh == builtin("shaderflat").index;
    static const auto quads2d = rotated_quads(200, false);
    static const auto quads3d = rotated_quads(200, true);
    static const auto sprite = big_sprite();
    std::vector<polygon> work = state.range(2) == 0 ? sprite : (three_d ? quads3d : quads2d);
    if (sh == builtin("shaderfont").index)
        for (auto& p : work) p.texture = PLEXO_DESIG_FONT0;
    state.SetLabel(builtin_routines[sh].name);
    run(state, work, form_of(sh, state.range(1)), three_d, "polygons/s", double(work.size()));
}
void routine_args(benchmark::internal::Benchmark* b) {
    b->ArgNames({"routine", "fast", "work"});
    constexpr int working[] = {builtin("shader2d").index,        builtin("shader2dmul").index,
                               builtin("shader2dmulover").index, builtin("shader2dwindow").index,
                               builtin("shaderfont").index,      builtin("shaderprewindow").index,
                               builtin("shadernormal").index,    builtin("shaderlaut").index,
                               builtin("shaderrumput").index,    builtin("shaderkristal").index,
                               builtin("shaderflat").index};
    for (int sh : working)
        for (int work : {0, 1})
            for (int fast : {1, 0}) b->Args({sh, fast, work});
}
BENCHMARK(BM_Routine)->Apply(routine_args);

}  // namespace

BENCHMARK_MAIN();
