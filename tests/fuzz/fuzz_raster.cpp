// fuzz_raster.cpp
// The rasteriser with every span routine: random frame sizes, clip rectangles, vary slots
// (designations included), textures, shaders and vertices. Vertices come both as fixed-point
// words straight to the rasteriser and as script numbers (NaN, infinities, huge values)
// through draw_poly's conversion, which must refuse what does not fit. Direct draws run
// each built-in routine's fast forms (SSE2 and the widest level) and reference form on the
// same state and abort when any buffer or the vary block differs afterwards.
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "core/error.h"
#include "core/raster.h"
#include "fuzz_engine.h"
#include "fuzz_input.h"
#include "shading/routines.h"
#include "shading/routines_avx2.h"
#include "text2d/draw2d.h"

namespace {

struct fuzz_list : plexo::number_list {
    double values[96];
    int64_t n = 0;
    int64_t length() override { return n; }
    double number(int64_t i) override { return values[i]; }
    int64_t integer(int64_t i) override {
        const double v = values[i];
        return std::isfinite(v) ? static_cast<int64_t>(std::fmax(-1e9, std::fmin(1e9, v))) : 0;
    }
};

// What a routine may write: the colour buffer, the depth and accumulation buffers that
// slots 2 and 4 designate, and the vary block.
struct state {
    std::vector<uint8_t> bytes;

    template <class F> static void each(F f) {
        f(reinterpret_cast<uint8_t*>(plexo::the_scene->renderer->current),
          size_t(plexo::the_scene->width) * plexo::the_scene->height * 4);
        for (int slot : {PLEXO_VARY_ZBUFFER, PLEXO_VARY_ACCUM}) {
            const plexo_buffer b = plexo::designation_resolve(plexo::vary[slot]);
            if (b.data) f(b.data, size_t(b.size));
        }
        f(reinterpret_cast<uint8_t*>(plexo::vary), size_t(PLEXO_VARY_SLOTS) * 4);
    }
    void save() {
        bytes.clear();
        each([&](uint8_t* p, size_t n) { bytes.insert(bytes.end(), p, p + n); });
    }
    void restore() const {
        size_t at = 0;
        each([&](uint8_t* p, size_t n) { std::memcpy(p, bytes.data() + at, n); at += n; });
    }
};

double interesting(plexo_fuzz::input& in) {
    switch (in.below(8)) {
        case 0: return std::numeric_limits<double>::quiet_NaN();
        case 1: return in.take<uint8_t>() & 1 ? HUGE_VAL : -HUGE_VAL;
        case 2: return in.take<double>();
        case 3: return static_cast<double>(in.take<int32_t>());
        default: return static_cast<double>(in.in_range(-80, 400)) + in.below(16) / 16.0;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plexo_fuzz::engine_once();
    plexo_fuzz::input in(data, size);
    const int32_t w = in.in_range(1, 96), h = in.in_range(1, 80);
    plexo_fuzz::scene_of(w, h);
    plexo::trender& r = *plexo::the_scene->renderer;
    plexo::scn_setclip(in.in_range(-20, 120), in.in_range(-20, 100), in.in_range(-20, 120),
                       in.in_range(-20, 100));
    // Buffer slots get designations (valid or not), number slots anything.
    for (int k = in.below(8); k > 0; --k) {
        const int slot = in.below(18);
        const uint32_t v = slot <= 6 ? in.below(130) : in.take<uint32_t>();
        plexo::vary[slot] = v;
    }
    plexo::vary[PLEXO_VARY_STRIDE] = in.take<uint8_t>() & 1 ? in.take<uint32_t>() : uint32_t(w);
    for (int tx : {3, 9}) plexo::texture_at(tx).load_file("missing-but-allocates.bmp");

    for (int draws = in.below(6) + 1; draws > 0 && !in.empty(); --draws) {
        if (in.take<uint8_t>() & 1) {
            plexo::tvertex v[plexo::raster_max_vertices + 2] = {};
            const int n = in.below(plexo::raster_max_vertices + 3);
            for (int i = 0; i < n; ++i) {
                v[i].x = in.take<uint8_t>() & 1 ? in.take<int32_t>() : in.in_range(-40, 200) << 16;
                v[i].y = in.take<uint8_t>() & 1 ? in.take<int32_t>() : in.in_range(-40, 200) << 4;
                for (int a = 0; a < 6; ++a)
                    v[i].attr[a] = in.take<uint8_t>() & 1 ? in.take<int32_t>() : in.in_range(-600, 600) << 4;
            }
            if (n == 4 && (in.take<uint8_t>() & 3) == 0) {
                // A sprite-like quad at one texel per pixel: the unit-step paths.
                const int32_t x0 = in.in_range(-20, 120), y0 = in.in_range(-20, 100);
                const int32_t w = in.in_range(1, 80), h = in.in_range(1, 60);
                const int32_t u0 = in.in_range(-40, 600), v0 = in.in_range(-40, 600);
                const int32_t xs[4] = {x0, x0 + w, x0 + w, x0}, ys[4] = {y0, y0, y0 + h, y0 + h};
                for (int i = 0; i < 4; ++i) {
                    v[i].x = xs[i] << 16;
                    v[i].y = ys[i] << 4;
                    v[i].attr[1] = u0 + xs[i] - x0;
                    v[i].attr[2] = v0 + ys[i] - y0;
                    v[i].attr[3] = (v0 + ys[i] - y0) << 4;
                }
            }
            const uint32_t texture = in.below(130);
            const int routine = in.below(plexo::builtin_count);
            // The fast form at the SSE2 baseline and at the widest level (AVX2 where the
            // processor has it), each against the reference form.
            state before, fast, baseline;
            before.save();
            plexo::set_fast_simd(plexo::simd_level::sse2);
            r.draw(v, n, texture, plexo::builtin_form(plexo::builtin_routines[routine], true));
            baseline.save();
            before.restore();
            plexo::set_fast_simd(plexo::simd_level::avx2);
            r.draw(v, n, texture, plexo::builtin_form(plexo::builtin_routines[routine], true));
            fast.save();
            before.restore();
            r.draw(v, n, texture, plexo::builtin_form(plexo::builtin_routines[routine], false));
            state reference;
            reference.save();
            if (fast.bytes != reference.bytes || baseline.bytes != reference.bytes) {
                std::fprintf(stderr, "fast (%s) and reference forms of %s differ\n",
                             fast.bytes != reference.bytes ? "widest" : "SSE2", plexo::builtin_routines[routine].name);
                std::abort();
            }
        } else {
            fuzz_list list;
            list.n = in.below(96);
            for (int64_t i = 0; i < list.n; ++i) list.values[i] = interesting(in);
            const int32_t sh = in.below(plexo::shader_count());
            try {
                plexo::draw_poly(static_cast<int32_t>(in.in_range(-2, 33)), list, sh);
            } catch (const plexo::script_error& e) {
                if (e.kind != plexo::error_kind::value_error) std::abort();
            }
        }
    }
    return 0;
}
