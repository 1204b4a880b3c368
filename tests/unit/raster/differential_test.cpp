// differential_test.cpp
// The fast routines against the reference routines, bit for bit: seeded random polygons
// through the rasteriser and random spans straight to the routines, over random buffers,
// designations (including buffers that share memory) and vary settings. Every case is
// run twice from the same state; the whole frame (colour, depth, accumulation, and the
// texture where a routine may write it) and the vary block must come out identical.
//
// Each suite also folds the reference outcome of every case into one digest and holds it
// to the pinned value in its row of `suites`: the two forms cannot drift away together.
// A digest that changes while every case still agrees means the reference forms (or the
// rasteriser) changed what they draw; run the same case in two builds to find the first
// one that differs.
//
// A failure names the suite, seed and case. To replay one case verbosely:
//   raster_tests --gtest_filter=differential.<Suite> --case=N
// runs the suite up to case N (the cases share the frame and the random sequence) and then
// prints case N: routine, frame, buffers, its spans or polygons, the outcome's checksum and
// the first word in which the two forms differ.
#include <array>
#include <cinttypes>
#include <cmath>
#include <limits>
#include <functional>
#include <random>
#include <sstream>
#include <tuple>
#include "raster_fixture.h"
#include "tests/unit/common/test_options.h"

namespace raster_test {
namespace {

constexpr int32_t max_w = 720, max_h = 200;

// FNV-1a over 32-bit words (every buffer here is made of them).
uint64_t fnv(uint64_t h, const void* p, size_t bytes) {
    const auto* w = static_cast<const uint32_t*>(p);
    for (size_t i = 0; i < bytes / 4; ++i) h = (h ^ w[i]) * 0x100000001B3ull;
    return h;
}

struct state {
    std::vector<uint32_t> colour, depth, accum, texture, vary;
};

class differential : public engine_test {
protected:
    std::mt19937 rng;
    canvas* c = nullptr;
    int32_t w = 0, h = 0;
    bool texture_written = false;  // a written buffer is the texture itself

    void SetUp() override {
        engine_test::SetUp();
        c = new canvas(max_w, max_h, 200);
    }
    void TearDown() override {
        delete c;
        engine_test::TearDown();
    }

    int32_t in(int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); }
    bool one_in(int n) { return in(0, n - 1) == 0; }
    uint32_t word() { return static_cast<uint32_t>(rng()); }

    // Texels and coverage: random, with the key colour and the coverage thresholds common.
    void fill_sources() {
        for (int i = 0; i < 512 * 512; ++i) c->texture[i] = one_in(4) ? key : word();
        for (int i = 0; i < 256 * 200; ++i) c->atlas[i] = one_in(3) ? uint8_t(in(45, 55)) : uint8_t(word());
    }
    static constexpr uint32_t key = 0x00FF00FF;

    plexo_buffer sub(void* data, int32_t bw, int32_t bh) {
        // A buffer of bw x bh values at the start of a larger block: the rest of the block
        // counts as allocated space after it.
        return buffer_of(data, int64_t(bw) * bh * 4, bw, bh);
    }

    // Buffers that claim no allocated bytes around them, so that the fast forms' wide loads
    // and stores past a run must fall back at the ends.
    bool tight = false;
    static void trim(plexo_buffer& b) { b.guard_before = b.guard_after = 0; }

    void new_frame() {
        // Mostly small frames; a few wider than 640 so that "shaderrumput" writes two rows up.
        const bool wide = one_in(6);
        w = wide ? in(641, max_w) : in(1, 128);
        h = wide ? in(1, 4) : in(1, 96);
        for (int64_t i = 0; i < int64_t(w) * h; ++i) {
            c->colour[i] = word();
            c->depth[i] = one_in(3) ? int32_t(in(-100, 100)) : int32_t(word());
            c->accum[i] = word();
        }
        plexo_context& x = c->ctx;
        x = plexo_context{};
        x.vary = vary;
        x.frame_width = w;
        x.frame_height = h;
        const plexo_buffer colour = sub(c->colour, w, h), depth = sub(c->depth, w, h), accum = sub(c->accum, w, h);
        const plexo_buffer texture = c->texture_buf();
        plexo_buffer atlas = c->atlas_buf();
        atlas.height = in(1, 200);
        atlas.size = int64_t(atlas.height) * 256;
        x.buffer[PLEXO_VARY_TARGET] = colour;
        if (tight && one_in(2)) trim(x.buffer[PLEXO_VARY_TARGET]);
        texture_written = false;
        switch (in(0, 9)) {  // depth buffer
            case 0: x.buffer[PLEXO_VARY_ZBUFFER] = colour; break;
            case 1: x.buffer[PLEXO_VARY_ZBUFFER] = sub(c->texture, w, h); texture_written = true; break;
            case 2: break;
            default: x.buffer[PLEXO_VARY_ZBUFFER] = depth;
        }
        switch (in(0, 9)) {  // accumulation buffer
            case 0: x.buffer[PLEXO_VARY_ACCUM] = colour; break;
            case 1: x.buffer[PLEXO_VARY_ACCUM] = x.buffer[PLEXO_VARY_ZBUFFER]; break;
            default: x.buffer[PLEXO_VARY_ACCUM] = accum;
        }
        switch (in(0, 9)) {  // texture or atlas
            case 0: x.buffer[PLEXO_VARY_TEXTURE] = atlas; break;
            case 1: x.buffer[PLEXO_VARY_TEXTURE] = colour; break;
            case 2: x.buffer[PLEXO_VARY_TEXTURE] = texture; x.buffer[PLEXO_VARY_TEXTURE].height = in(1, 512); break;
            default: x.buffer[PLEXO_VARY_TEXTURE] = in(0, 1) ? texture : atlas;
        }
        if (tight && one_in(2)) trim(x.buffer[PLEXO_VARY_TEXTURE]);
        vary[PLEXO_VARY_DITHER] = one_in(2) ? (one_in(2) ? 0x55555555u : 0xAAAAAAAAu) : word();
        vary[PLEXO_VARY_COLOR] = word();
        vary[PLEXO_VARY_OPACITY] = one_in(5) ? word() : uint32_t(in(0, 256));
        switch (in(0, 9)) {
            case 0: vary[PLEXO_VARY_STRIDE] = word(); break;
            case 1: vary[PLEXO_VARY_STRIDE] = uint32_t(in(-2 * w, 2 * w)); break;
            case 2: vary[PLEXO_VARY_STRIDE] = 0; break;
            default: vary[PLEXO_VARY_STRIDE] = uint32_t(w);
        }
    }

    state save() {
        const size_t n = size_t(w) * h;
        state s{{c->colour, c->colour + n}, {c->depth, c->depth + n}, {c->accum, c->accum + n}, {},
                {vary, vary + PLEXO_VARY_SLOTS}};
        if (texture_written) s.texture.assign(c->texture, c->texture + 512 * 512);
        return s;
    }
    void restore(const state& s) {
        std::copy(s.colour.begin(), s.colour.end(), c->colour);
        std::copy(s.depth.begin(), s.depth.end(), reinterpret_cast<uint32_t*>(c->depth));
        std::copy(s.accum.begin(), s.accum.end(), c->accum);
        if (!s.texture.empty()) std::copy(s.texture.begin(), s.texture.end(), c->texture);
        std::copy(s.vary.begin(), s.vary.end(), vary);
    }

    // Attributes in the styles the engine's callers produce, and some they never do.
    void attributes(std::vector<tvertex>& v) {
        const int style = in(0, 4);
        const int32_t base_u = in(-600, 600), base_v = in(-20, 530), scale = one_in(2) ? 1 : in(1, 4);
        for (auto& p : v) {
            for (int32_t& a : p.attr) a = in(-70000, 70000);
            switch (style) {
                case 0:  // 2D: whole texels, texture range a multiple of the size
                    p.attr[1] = base_u + ((p.x >> 16) - (v[0].x >> 16)) * scale;
                    p.attr[2] = base_v + ((p.y >> 4) - (v[0].y >> 4)) * (one_in(3) ? 0 : 1);
                    break;
                case 1:  // 3D: depth, sixteenths
                    p.attr[0] = in(-1000, 1000) * (one_in(2) ? 1 : 4096);
                    p.attr[2] = base_u * 16 + ((p.x >> 16) - (v[0].x >> 16)) * 16 * scale;
                    p.attr[3] = base_v * 16 + ((p.y >> 4) - (v[0].y >> 4)) * 16;
                    break;
                case 2:
                    for (int32_t& a : p.attr) a = int32_t(word());
                    break;
                default: break;
            }
        }
    }

    std::vector<tvertex> polygon() {
        const int n = one_in(10) ? in(1, 21) : in(3, 6);
        std::vector<tvertex> v(static_cast<size_t>(n));
        if (one_in(3)) {  // an axis-aligned quad, as sprites are
            const int32_t x0 = in(-20, w + 5), y0 = in(-20, h + 5), x1 = x0 + in(1, 300), y1 = y0 + in(1, 100);
            v.resize(4);
            v[0].x = x0 << 16, v[0].y = y0 << 4;
            v[1].x = x1 << 16, v[1].y = y0 << 4;
            v[2].x = x1 << 16, v[2].y = y1 << 4;
            v[3].x = x0 << 16, v[3].y = y1 << 4;
        } else {
            const double cx = in(-50, w + 50), cy = in(-50, h + 50), r = in(1, 300);
            const double a0 = std::uniform_real_distribution<double>(0, 6.28)(rng);
            for (int i = 0; i < n; ++i) {
                v[size_t(i)].x = int32_t(std::lround((cx + r * std::cos(a0 + i * 6.2831853 / n)) * 65536));
                v[size_t(i)].y = int32_t(std::lround((cy + r * std::sin(a0 + i * 6.2831853 / n)) * 16));
            }
        }
        attributes(v);
        return v;
    }

    float lane_value(int style) {
        switch (style) {
            case 0: return float(in(-40000, 40000));
            case 1: return std::uniform_real_distribution<float>(-70000, 70000)(rng);
            case 2: {
                const float special[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                                         -std::numeric_limits<float>::infinity(), 3e9f, -3e9f, -0.0f, 1e-40f,
                                         2147483520.0f, -2147483648.0f, 0.5f, -0.5f};
                return special[in(0, 10)];
            }
            default: return float(in(-600, 600)) + float(in(0, 15)) / 16.0f;
        }
    }
    float step_value(int style) {
        const float dyadic[] = {0, 1, -1, 2, 0.5f, 16, -16, 0.25f, 1.0f + 1.0f / 1048576, 32, 0.0625f, -0.0f};
        switch (style) {
            case 0: return dyadic[in(0, 11)];
            case 1: return std::uniform_real_distribution<float>(-50, 50)(rng);
            case 2: return lane_value(2);
            default: return std::uniform_real_distribution<float>(-1, 1)(rng);
        }
    }
    // One case: the routine it draws with, the drawing (run once per form), and what it
    // is, for a replay.
    struct drawn_case {
        int shader = 0;
        std::function<void(span_routine)> draw;
        std::function<std::string()> describe;
    };

    // The first word in which two outcomes differ, for a replay's report.
    static std::string first_difference(const state& a, const state& b) {
        const std::pair<const char*, const std::vector<uint32_t> state::*> parts[] = {
            {"colour", &state::colour}, {"depth", &state::depth}, {"accumulation", &state::accum},
            {"texture", &state::texture}, {"vary", &state::vary}};
        std::ostringstream out;
        for (const auto& [name, member] : parts) {
            const auto& x = a.*member;
            const auto& y = b.*member;
            for (size_t k = 0; k < std::min(x.size(), y.size()); ++k)
                if (x[k] != y[k]) {
                    char line[96];
                    std::snprintf(line, sizeof line, "  %s word %zu: reference %08x, fast %08x\n", name, k, x[k], y[k]);
                    out << line;
                    break;
                }
        }
        return out.str();
    }

    // Runs the case with the reference and with the fast routines from the same state;
    // returns the checksum of the reference outcome, or fails naming the case.
    uint64_t compare(const drawn_case& k, const char* what, uint32_t seed, int i, bool verbose) {
        const state before = save();
        k.draw(builtin_form(builtin_routines[k.shader], false));
        const state ref = save();
        restore(before);
        k.draw(builtin_form(builtin_routines[k.shader], true));
        const state fast = save();
        const bool same = ref.colour == fast.colour && ref.depth == fast.depth && ref.accum == fast.accum &&
                          ref.texture == fast.texture && ref.vary == fast.vary;
        EXPECT_TRUE(same) << what << ": seed " << seed << " case " << i << " shader "
                          << builtin_routines[k.shader].name << " frame " << w << " x " << h
                          << " (replay: --case=" << i << ")";
        uint64_t hsh = 0xCBF29CE484222325ull;
        hsh = fnv(hsh, ref.colour.data(), ref.colour.size() * 4);
        hsh = fnv(hsh, ref.depth.data(), ref.depth.size() * 4);
        hsh = fnv(hsh, ref.accum.data(), ref.accum.size() * 4);
        hsh = fnv(hsh, ref.vary.data(), ref.vary.size() * 4);
        if (verbose)
            std::printf("%s case %d: shader %s, frame %d x %d, %s\n%s  reference outcome %016" PRIx64 "\n%s",
                        what, i, builtin_routines[k.shader].name, w, h, buffers().c_str(),
                        k.describe().c_str(), hsh, same ? "  both forms agree\n" : first_difference(ref, fast).c_str());
        return hsh;
    }

    // What the context designates, for a replay.
    std::string buffers() const {
        const plexo_context& x = c->ctx;
        auto name = [&](const plexo_buffer& b) -> std::string {
            if (!b.data) return "none";
            const char* what = b.data == reinterpret_cast<const uint8_t*>(c->colour)    ? "colour"
                               : b.data == reinterpret_cast<const uint8_t*>(c->depth)   ? "depth"
                               : b.data == reinterpret_cast<const uint8_t*>(c->accum)   ? "accumulation"
                               : b.data == reinterpret_cast<const uint8_t*>(c->texture) ? "texture"
                               : b.data == c->atlas                                      ? "atlas"
                                                                                        : "?";
            return std::string(what) + " " + std::to_string(b.width) + "x" + std::to_string(b.height) +
                   (b.guard_before == 0 && b.guard_after == 0 ? " (no guard)" : "");
        };
        char slots[160];
        std::snprintf(slots, sizeof slots, "dither %08x colour %08x opacity %u stride %d",
                      vary[PLEXO_VARY_DITHER], vary[PLEXO_VARY_COLOR], vary[PLEXO_VARY_OPACITY],
                      int32_t(vary[PLEXO_VARY_STRIDE]));
        return "target " + name(x.buffer[PLEXO_VARY_TARGET]) + ", depth " + name(x.buffer[PLEXO_VARY_ZBUFFER]) +
               ", texture " + name(x.buffer[PLEXO_VARY_TEXTURE]) + ", accumulation " +
               name(x.buffer[PLEXO_VARY_ACCUM]) + "\n  " + slots;
    }

    static std::string describe_spans(const std::vector<plexo_span>& sp) {
        std::ostringstream out;
        out.precision(9);  // every float exactly
        for (const auto& s : sp) {
            out << "  span first " << s.first << " count " << s.count << "\n    start";
            for (float v : s.start) out << ' ' << v;
            out << "\n    step ";
            for (float v : s.step) out << ' ' << v;
            out << '\n';
        }
        return out.str();
    }
    static std::string describe_polygons(const raster_frame& f, const std::vector<std::vector<tvertex>>& polys) {
        std::ostringstream out;
        out << "  clip x " << f.clip_left_fx << ".." << f.clip_right_fx << " y " << f.clip_top_fx << ".."
            << f.clip_bottom_fx << '\n';
        for (const auto& p : polys) {
            out << "  polygon";
            for (const auto& v : p) {
                out << " (" << v.x << ", " << v.y << ":";
                for (int32_t a : v.attr) out << ' ' << a;
                out << ')';
            }
            out << '\n';
        }
        return out.str();
    }

    // Every other case hands the spans of a fast routine to its batch form, as the
    // rasteriser does, the rest one span at a time.
    void run_spans(span_routine routine, std::vector<plexo_span>& sp, int i) {
        const span_batch_proc batch = i % 2 ? routine.batch : nullptr;
        if (batch) {
            batch(sp.data(), int32_t(sp.size()), &c->ctx);
            return;
        }
        for (auto& s : sp) routine.proc(&s, &c->ctx);
    }

    plexo_span random_span() {
        const int64_t pixels = int64_t(w) * h;
        const int32_t first = in(0, int32_t(pixels - 1));
        const int32_t count = in(1, int32_t(std::min<int64_t>(pixels - first, one_in(4) ? 600 : 40)));
        plexo_span sp = make_span(first, count, {});
        for (int i = 0; i < 8; ++i) {
            sp.start[i] = lane_value(in(0, 3));
            sp.step[i] = step_value(in(0, 3));
        }
        return sp;
    }
public:  // the case makers, named by the rows of `suites`
    // The clip rectangle of a polygon case: the whole frame, or random bounds.
    raster_frame clipped_frame() {
        raster_frame f{0, w << 16, 0, h << 4, w, h};
        if (one_in(4)) {
            f.clip_left_fx = in(0, w) << 16;
            f.clip_right_fx = in(0, w) << 16;
            f.clip_top_fx = in(0, h) << 4;
            f.clip_bottom_fx = in(0, h) << 4;
        }
        return f;
    }
    drawn_case polygon_case(raster_frame f, std::vector<std::vector<tvertex>> polys, int shader) {
        auto drawn = std::make_shared<std::vector<std::vector<tvertex>>>(std::move(polys));
        return {shader,
                [this, f, drawn](span_routine proc) {
                    for (auto& p : *drawn) raster_polygon(f, p.data(), int32_t(p.size()), proc, c->ctx);
                },
                [f, drawn] { return describe_polygons(f, *drawn); }};
    }
    drawn_case span_case(std::vector<plexo_span> sp, int shader, int i) {
        auto drawn = std::make_shared<std::vector<plexo_span>>(std::move(sp));
        return {shader, [this, drawn, i](span_routine proc) { run_spans(proc, *drawn, i); },
                [drawn] { return describe_spans(*drawn); }};
    }

    // Random polygons, any routine.
    drawn_case random_polygons(int) {
        const int shader = in(0, builtin_count - 1);
        const raster_frame f = clipped_frame();
        std::vector<std::vector<tvertex>> polys(size_t(in(1, 3)));
        for (auto& p : polys) p = polygon();
        return polygon_case(f, std::move(polys), shader);
    }

    // Random spans, any routine.
    drawn_case random_spans(int i) {
        const int shader = in(0, builtin_count - 1);
        std::vector<plexo_span> sp(size_t(in(1, 3)));
        for (auto& s : sp) s = random_span();
        return span_case(std::move(sp), shader, i);
    }

    // Spans as text and sprites make them: a whole-number u stepping by exactly one texel, v
    // constant, anywhere in the texture or atlas (wrapping columns, rows beyond the end,
    // the 16-bit clamp), over coverage with long runs below 50, into buffers that may end
    // right after the span.
    void low_coverage_runs() {
        for (int i = 0; i < 256 * 200; ++i)  // runs of low coverage, as around glyphs
            if ((i / in(1, 40)) % 2 == 0) c->atlas[i] = uint8_t(in(0, 60));
    }
    drawn_case unit_spans(int i) {
        const int shaders[] = {shader_2d, shader_2dmul, shader_2dmulover, shader_2dwindow, shader_font};
        const int shader = shaders[in(0, 4)];
        std::vector<plexo_span> sp(size_t(in(1, 3)));
        for (auto& s : sp) {
            s = random_span();
            const int where = in(0, 9);
            s.start[1] = float(where == 0 ? in(-32800, -32700) : where == 1 ? in(32700, 32800)
                               : where == 2 ? in(240, 260) + 256 * in(0, 3) : in(-600, 600));
            s.step[1] = 1.0f;
            s.step[2] = one_in(4) ? -0.0f : 0.0f;
            if (one_in(3)) s.start[2] = float(in(-2, 520)) + float(in(0, 15)) / 16.0f;
            if (one_in(3)) {  // ending at the last pixel of the buffer
                s.count = in(1, int32_t(std::min<int64_t>(int64_t(w) * h, 40)));
                s.first = int32_t(int64_t(w) * h - s.count);
            }
        }
        return span_case(std::move(sp), shader, i);
    }

    // The rows of one glyph or sprite in one batch, as an axis-aligned quad gives them: the
    // same count, u start and steps, one frame row and one texel row apart, placed to run
    // over the atlas's or texture's last rows, off the start or the end of the frame, and
    // across the column wrap.
    drawn_case glyph_rows(int i) {
        const int shaders[] = {shader_font, shader_font, shader_font, shader_2d, shader_2dmul};
        const int shader = shaders[in(0, 4)];
        const int32_t rows = in(1, 24), count = in(1, std::min(w, 40));
        return rows_case(i, shader, rows, count);
    }
    // `rows` rows of `count` pixels with shader, placed as glyph_rows says.
    drawn_case rows_case(int i, int shader, int32_t rows, int32_t count) {
        const int64_t pixels = int64_t(w) * h;
        const int where = in(0, 3);
        int64_t first = where == 0 ? pixels - int64_t(in(0, rows)) * w - in(0, count)  // off the end
                        : where == 1 ? -int64_t(in(0, rows)) * w + in(-count, w - count)  // off the start
                                     : in(0, int32_t(std::max<int64_t>(pixels - int64_t(rows) * w, 0)));
        const float u = float(one_in(3) ? in(256 - count, 255) + 256 * in(0, 1) : in(0, 511));
        const float v = float(one_in(2) ? in(180, 205) : in(-3, 520)) + (one_in(4) ? 0.5f : 0.0f);
        std::vector<plexo_span> sp(static_cast<size_t>(rows));
        for (int32_t r = 0; r < rows; ++r) {
            plexo_span& s = sp[size_t(r)];
            s = make_span(int32_t(first + int64_t(r) * w), count, {});
            s.start[1] = u;
            s.step[1] = 1.0f;
            s.start[2] = v + float(r);
            s.step[2] = 0.0f;
        }
        return span_case(std::move(sp), shader, i);
    }

    // The unit kernels at their edges: every width from 1 to 40 in turn (the tails of the
    // groups of eight and sixteen pixels), opacities next to the opaque one and at the ends
    // of the range, coverage bytes at 0, 49, 50 and 255, all five unit routines, rows as in
    // glyph_rows.
    void edge_coverage() {
        const uint8_t edges[] = {0, 1, 49, 50, 51, 128, 254, 255};
        for (int i = 0; i < 256 * 200; ++i)
            if (!one_in(3)) c->atlas[i] = edges[in(0, 7)];
    }
    drawn_case kernel_edges(int i) {
        const uint32_t opacities[] = {1, 2, 127, 128, 254, 255, 256, 257, 0x7FFFFFFFu, uint32_t(in(3, 253))};
        vary[PLEXO_VARY_OPACITY] = opacities[in(0, 9)];
        const int shaders[] = {shader_font, shader_font, shader_font, shader_2d, shader_2dmul, shader_2dmulover,
                               shader_2dwindow};
        const int shader = shaders[in(0, 6)];
        return rows_case(i, shader, in(1, 20), 1 + (i / 2) % std::min(w, 40));
    }
    // "shaderprewindow" on rows of every width from 1 to 40 in turn (the groups of eight and
    // four and the pixels after them), at the strides new_frame draws.
    drawn_case prewindow_rows(int i) {
        return rows_case(i, shader_prewindow, in(1, 20), 1 + (i / 2) % std::min(w, 40));
    }

    // Polygons as the engine's callers draw them: glyph quads over the atlas, sprites at their
    // texture's size, rotated textured quads and depth-buffered triangles, clipped or not.
    drawn_case caller_polygons(int) {
        const raster_frame f = clipped_frame();
        const int kind = in(0, 3);
        int shader = 0;
        std::vector<std::vector<tvertex>> polys(size_t(in(1, 4)));
        for (auto& p : polys) {
            const int32_t x = in(-40, w + 10), y = in(-40, h + 10);
            if (kind <= 1) {  // glyphs (font) and sprites (keyed): u, v whole texels over their size
                shader = kind == 0 ? shader_font : std::array{shader_2d, shader_2dmul, shader_2dmulover,
                                                              shader_2dwindow}[size_t(in(0, 3))];
                const int32_t gw = in(1, kind == 0 ? 20 : 70), gh = in(1, kind == 0 ? 20 : 70);
                const int32_t u = in(-300, 600), v = in(-5, 520);
                p = {tvertex{x << 16, y << 4, {0, u, v, 0, 0, 0}},
                     tvertex{(x + gw) << 16, y << 4, {0, u + gw, v, 0, 0, 0}},
                     tvertex{(x + gw) << 16, (y + gh) << 4, {0, u + gw, v + gh, 0, 0, 0}},
                     tvertex{x << 16, (y + gh) << 4, {0, u, v + gh, 0, 0, 0}}};
            } else {  // rotated quads (any routine), triangles with depth (3D routines)
                shader = in(0, builtin_count - 1);
                const bool tri = kind == 3;
                const double a = std::uniform_real_distribution<double>(0, 6.2831853)(rng);
                const double size = in(2, 70), cx = x + size / 2, cy = y + size / 2;
                const int corners = tri ? 3 : 4;
                const double pts[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
                p.resize(size_t(corners));
                const bool sixteenths = shader <= shader_fog || shader >= shader_hutan;
                for (int k = 0; k < corners; ++k) {
                    const double px = pts[k][0] * size / 2, py = pts[k][1] * size / 2;
                    tvertex& q = p[size_t(k)];
                    q.x = int32_t(std::lround((cx + std::cos(a) * px - std::sin(a) * py) * 65536));
                    q.y = int32_t(std::lround((cy + std::sin(a) * px + std::cos(a) * py) * 16));
                    const int32_t tu = int32_t((pts[k][0] + 1) * size / 2), tv = int32_t((pts[k][1] + 1) * size / 2);
                    q.attr[0] = in(-100000, 100000);
                    q.attr[1] = sixteenths ? 0 : tu;
                    q.attr[2] = sixteenths ? tu * 16 : tv;
                    q.attr[3] = sixteenths ? tv * 16 : 0;
                }
            }
        }
        return polygon_case(f, std::move(polys), shader);
    }

    // Axis-aligned quads as sprites, glyphs and window cells give them, for the rect forms:
    // one draw of several quads (raster_quads) or one polygon at a time, every fractional
    // offset of their top, bottom and sides, clipped or not, u whole and stepping by one
    // texel (mostly) or not, v constant, stepping by one row or scaled, placed over the
    // frame's ends, the texture's or atlas's last rows, the column wrap and the 16-bit clamp.
    drawn_case rect_quads(int i) {
        const int shaders[] = {shader_2d, shader_2dmul, shader_2dmulover, shader_2dwindow, shader_font, shader_font};
        const int shader = shaders[in(0, 5)];
        const raster_frame f = clipped_frame();
        std::vector<std::array<tvertex, 4>> quads(size_t(in(1, 6)));
        for (auto& q : quads) {
            const int32_t qw = in(1, one_in(3) ? 70 : 24), qh = in(1, 30);
            const int32_t x = in(-10, w + 2), y = in(-10, h + 2);
            const int where = in(0, 9);
            const int32_t u = where == 0 ? in(-32800, -32700) : where == 1 ? in(32700 - qw, 32800)
                              : where <= 3 ? in(240 - qw, 260) + 256 * in(0, 3) : in(-600, 600);
            const int32_t v = one_in(2) ? in(180, 205) : in(-40, 530);
            const int32_t u2 = one_in(6) ? u + in(-3, 3) * qw / 2 : u + qw;
            const int32_t v2 = one_in(4) ? v : one_in(4) ? v + in(-2, 3) * qh : v + qh;
            q = pixel_quad(x, y, x + qw, y + qh, u, v, u2, v2);
            if (one_in(2)) {  // fractional offsets: top, bottom, left and right side
                const int32_t top = in(0, 15), bottom = in(0, 15);
                q[0].y += top, q[1].y += top, q[2].y += bottom, q[3].y += bottom;
                const int32_t left = one_in(2) ? in(0, 65535) : 0, right = one_in(2) ? in(0, 65535) : 0;
                q[0].x += left, q[3].x += left, q[1].x += right, q[2].x += right;
            }
            if (one_in(8)) q[0].attr[0] = q[1].attr[0] = q[2].attr[0] = q[3].attr[0] = in(-9, 9);  // lane 0 set
            if (one_in(6)) q[1].attr[2] = q[2].attr[2] += in(1, 3);  // v across the rows: spans, between the rects
        }
        auto drawn = std::make_shared<std::vector<std::array<tvertex, 4>>>(std::move(quads));
        const bool one_draw = i % 2;
        return {shader,
                [this, f, drawn, one_draw](span_routine proc) {
                    if (one_draw) return raster_quads(f, drawn->data(), int32_t(drawn->size()), proc, c->ctx);
                    for (auto& q : *drawn) raster_polygon(f, q.data(), 4, proc, c->ctx);
                },
                [f, drawn] {
                    std::vector<std::vector<tvertex>> polys;
                    for (auto& q : *drawn) polys.emplace_back(q.begin(), q.end());
                    return describe_polygons(f, polys);
                }};
    }

    // span_rects straight to the rect forms, held to their rows' spans through the reference
    // forms: what no quad gives as well (v at any fraction, below 0 and near 2^19, any row
    // step), anywhere in the frame, texture and atlas. A rect the form does not take goes
    // to the batch form as spans, as the rasteriser hands it.
    static std::vector<plexo_span> rect_spans(const span_rect& q) {
        std::vector<plexo_span> out;
        float v = q.v;
        for (int32_t r = 0; r < q.rows; ++r, v += q.dv) {
            plexo_span sp{};
            sp.first = int32_t(q.first + int64_t(r) * q.stride);
            sp.count = q.count;
            sp.inv_count = q.inv_count;
            sp.start[1] = q.u;
            sp.step[1] = q.du;
            sp.start[2] = v;
            out.push_back(sp);
        }
        return out;
    }
    drawn_case rect_forms(int) {
        const int shaders[] = {shader_2d, shader_2dmul, shader_2dmulover, shader_2dwindow, shader_font, shader_font};
        const int shader = shaders[in(0, 5)];
        std::vector<span_rect> rects(size_t(in(1, 4)));
        for (auto& q : rects) {
            q.stride = w;
            q.count = in(1, std::min(w, 50));
            q.rows = in(1, std::max(1, std::min(h, 30)));
            q.first = one_in(3) ? int64_t(in(0, h)) * w + in(-q.count, w - 1)  // the last rows past the frame
                                : int64_t(in(0, std::max(0, h - q.rows))) * w + in(0, w - q.count);
            q.first = std::clamp<int64_t>(q.first, 0, std::max<int64_t>(0, int64_t(w) * h - q.count));
            q.inv_count = 1.0f / float(q.count);
            const int where = in(0, 9);
            q.u = float(where == 0 ? in(32700, 32800) : where <= 2 ? in(240, 260) + 256 * in(0, 3) : in(-600, 600)) +
                  (one_in(8) ? 0.5f : 0.0f);
            q.du = one_in(8) ? step_value(0) : 1.0f;
            const int vs = in(0, 6);
            q.v = vs == 0 ? float(in(-3, 3)) / float(1 << in(0, 8))            // around 0, fine fractions
                  : vs == 6 ? std::nextafter(float(in(1, 520)), 0.0f)         // just below a whole number
                  : vs == 1 ? 524288.0f - float(in(0, 40))                    // near 2^19
                  : vs == 2 ? float(in(0, 520)) + float(in(0, 255)) / 256.0f  // finer than sixteenths
                            : float(in(-5, 520)) + float(in(0, 15)) / 16.0f;
            q.dv = one_in(4) ? step_value(0) : 1.0f;
        }
        auto drawn = std::make_shared<std::vector<span_rect>>(std::move(rects));
        return {shader,
                [this, drawn](span_routine proc) {
                    for (const auto& q : *drawn) {
                        if (proc.rect && proc.rect(&q, 1, &c->ctx) == 1) continue;
                        std::vector<plexo_span> sp = rect_spans(q);
                        if (proc.batch) proc.batch(sp.data(), int32_t(sp.size()), &c->ctx);
                        else for (auto& x : sp) proc.proc(&x, &c->ctx);
                    }
                },
                [drawn] {
                    std::vector<plexo_span> all;
                    for (const auto& q : *drawn) for (auto& x : rect_spans(q)) all.push_back(x);
                    return describe_spans(all);
                }};
    }

    // A value of one lane of a span whose running sum meets the float32 sum's awkward
    // places: binade ends on either side, ties (a step of half a unit in the last place),
    // zero crossed, subnormals, infinities and NaN, beside plain texel and depth ranges.
    std::pair<float, float> chained_lane() {
        const float e = std::ldexp(1.0f, in(-3, 20));
        switch (in(0, 9)) {
            case 0: return {e * (1.0f - float(in(1, 8)) / 64.0f), e / float(in(3, 64))};  // up over 2^k
            case 1: return {e * (1.0f + float(in(0, 8)) / 64.0f), -e / float(in(3, 64))};  // down over 2^k
            case 2: return {e, std::ldexp(e, -24) * float(in(1, 7))};  // half units: ties
            case 3: return {-float(in(1, 40)) / 8.0f, float(in(1, 80)) / 64.0f};  // through zero
            case 4: return {std::ldexp(float(in(-100, 100)), -140), std::ldexp(float(in(-9, 9)), -149)};  // subnormal
            case 5: return {lane_value(2), step_value(in(0, 3))};  // NaN, infinities, -0 and the like
            case 6: return {std::uniform_real_distribution<float>(-100, 9000)(rng), std::uniform_real_distribution<float>(-40, 40)(rng)};
            case 7: return {std::uniform_real_distribution<float>(-1, 100000)(rng), std::uniform_real_distribution<float>(-3000, 3000)(rng)};
            default: return {std::uniform_real_distribution<float>(-10, 600)(rng), std::uniform_real_distribution<float>(-2, 2)(rng)};
        }
    }

    // The spans of a draw at arbitrary steps, handed to the batch form as the rasteriser
    // hands them: groups run together through the interleaved running sums, of mixed
    // lengths (tails of every size, with and without room after them, some longer than a
    // group's rows hold), consecutive rows or overlapping each other, with a unit-step or
    // exact span among them now and then.
    drawn_case chained_spans(int) {
        const int shaders[] = {shader_normal, shader_laut, shader_flat, shader_font, shader_2d, shader_2dmul,
                               shader_2dmulover, shader_2dwindow, shader_rumput, shader_kristal};
        const int shader = shaders[in(0, 9)];
        return batch_case(shader, chained_rows());
    }
    std::vector<plexo_span> chained_rows() {
        const int64_t pixels = int64_t(w) * h;
        std::vector<plexo_span> sp(size_t(in(2, 40)));
        const int32_t base = in(0, 60);
        for (size_t j = 0; j < sp.size(); ++j) {
            plexo_span& s = sp[j];
            s = random_span();
            if (one_in(2)) s.count = in(1, int32_t(std::min<int64_t>(pixels, base + 20)));
            if (one_in(12)) s.count = int32_t(std::min<int64_t>(pixels, in(380, 700)));
            if (j > 0 && one_in(2)) s.first = sp[j - 1].first + w;  // the next row
            if (one_in(4) || s.first < 0 || s.first + int64_t(s.count) > pixels)  // ending at the buffer's end
                s.first = int32_t(pixels - s.count);
            for (int l = 0; l < 4; ++l) std::tie(s.start[l], s.step[l]) = chained_lane();
            if (one_in(10)) s.step[1] = 1.0f, s.start[1] = float(in(0, 300)), s.step[2] = 0.0f;  // a unit run
            if (one_in(10)) s.step[0] = s.step[2] = s.step[3] = 16.0f;  // an exact progression
        }
        return sp;
    }
    // The spans of a depth-tested draw whose depth does not change along them, as from every
    // draw_poly of a script, over depth that lies wholly behind or in front of them, or
    // crosses them at some pixel, or varies: whole spans hidden, or seen up to a pixel only.
    drawn_case constant_depth_spans(int) {
        const int shaders[] = {shader_normal, shader_laut, shader_rumput, shader_kristal};
        const int shader = shaders[in(0, 3)];
        std::vector<plexo_span> sp = chained_rows();
        for (plexo_span& s : sp) {
            const int32_t z = in(-60, 60);
            s.start[0] = float(z) + (one_in(2) ? float(in(0, 7)) / 8.0f : 0.0f);
            s.step[0] = one_in(4) ? -0.0f : 0.0f;
            const int32_t cross = in(0, s.count);  // pixels from here on are behind
            const int how = in(0, 3);
            for (int32_t k = 0; k < s.count; ++k) {
                const bool seen = how == 0 ? false : how == 1 ? true : how == 2 ? k < cross : one_in(8);
                c->depth[s.first + k] = seen ? z + in(1, 3) : z - in(0, 2);
            }
        }
        return batch_case(shader, std::move(sp));
    }
    drawn_case batch_case(int shader, std::vector<plexo_span> sp) {
        auto drawn = std::make_shared<std::vector<plexo_span>>(std::move(sp));
        return {shader,
                [this, drawn](span_routine r) {
                    if (r.batch) r.batch(drawn->data(), int32_t(drawn->size()), &c->ctx);
                    else for (auto& q : *drawn) r.proc(&q, &c->ctx);
                },
                [drawn] { return describe_spans(*drawn); }};
    }

    // A seeded run of cases, a new random frame before every `frame_every`-th, and the pinned
    // digest of the reference outcomes.
    struct suite {
        const char* name;
        uint32_t seed;
        int cases;
        int frame_every;
        bool tight;                          // buffers without guard space, half the time
        void (differential::*prepare)();     // extra set-up of the sources, or null
        drawn_case (differential::*make)(int i);
        uint64_t digest;
    };

    void run(const suite& s) {
        rng.seed(s.seed);
        tight = s.tight;
        fill_sources();
        if (s.prepare) (this->*s.prepare)();
        const int only = plexo_test::options().replay_case;
        uint64_t digest = 0;
        int failures = 0;
        for (int i = 0; i < s.cases && failures < 5; ++i) {
            if (only >= 0 && i > only) return;
            if (i % s.frame_every == 0) new_frame();
            const drawn_case k = (this->*s.make)(i);
            const uint64_t sum = compare(k, s.name, s.seed, i, i == only);
            digest = fnv(digest, &sum, 8);
            failures += HasFailure();
        }
        if (only >= s.cases) ADD_FAILURE() << s.name << " has cases 0.." << s.cases - 1 << " only";
        if (only < 0 && failures == 0) {
            EXPECT_EQ(digest, s.digest) << std::hex << s.name << ": the reference outcome of the cases changed (digest "
                                        << digest << ", pinned " << s.digest << ") though both forms agree";
        }
    }
};

// The digests were taken from the forms as they stood when the suites were written; they
// change only with a deliberate change of what a routine or the rasteriser draws.
const differential::suite suites[] = {
    {"polygons", 5150, 2500, 3, false, nullptr, &differential::random_polygons, 0xa700c38d3d9a0ed0ull},
    {"spans", 8086, 6000, 4, false, nullptr, &differential::random_spans, 0xa2391ed88b303b5cull},
    {"unit spans", 2600, 6000, 4, true, &differential::low_coverage_runs, &differential::unit_spans, 0x3b59f5fd0a7c50c1ull},
    {"caller polygons", 6502, 2500, 3, true, nullptr, &differential::caller_polygons, 0x1829fdf86040359cull},
    {"glyph rows", 4417, 3000, 3, true, &differential::low_coverage_runs, &differential::glyph_rows, 0x49725715154eaa72ull},
    {"kernel edges", 1517, 3000, 5, true, &differential::edge_coverage, &differential::kernel_edges, 0xd6d76fde2f2fd962ull},
    {"rect quads", 7213, 4000, 3, true, &differential::low_coverage_runs, &differential::rect_quads, 0x2e582cf6ba59cf20ull},
    {"rect forms", 9020, 4000, 3, true, &differential::low_coverage_runs, &differential::rect_forms, 0x28b0d959a29d6856ull},
    {"prewindow rows", 2718, 1500, 3, true, nullptr, &differential::prewindow_rows, 0x2ae244ca0202d310ull},
    {"chained spans", 9311, 3000, 3, true, nullptr, &differential::chained_spans, 0xd595905fb989c4eaull},
    {"constant depth", 4093, 2000, 3, true, nullptr, &differential::constant_depth_spans, 0x70a7b83c589e4cd9ull},
};

TEST_F(differential, PolygonsThroughTheRasteriser) { run(suites[0]); }
TEST_F(differential, SpansStraightToTheRoutines) { run(suites[1]); }
TEST_F(differential, UnitSpans) { run(suites[2]); }
TEST_F(differential, PolygonsLikeTheCallers) { run(suites[3]); }
TEST_F(differential, RowsOfOneGlyphInOneBatch) { run(suites[4]); }
TEST_F(differential, UnitKernelsAtTheirEdges) { run(suites[5]); }
TEST_F(differential, AxisAlignedQuadsThroughTheRectForms) { run(suites[6]); }
TEST_F(differential, RectsStraightToTheRectForms) { run(suites[7]); }
TEST_F(differential, PrewindowRows) { run(suites[8]); }
TEST_F(differential, ArbitraryStepsInOneBatch) { run(suites[9]); }
TEST_F(differential, ConstantDepthInOneBatch) { run(suites[10]); }

// The tests above run the fast forms at the widest level the processor has (the AVX2
// kernels of routines_avx2.h where it has AVX2); these hold the SSE2 baseline too, on the
// suites whose spans reach the unit paths the kernels serve and on the arbitrary-step
// batches, whose rows the AVX2 kernels draw above. Same cases, same digests.
struct sse2_only : fast_simd_at {
    sse2_only() : fast_simd_at(simd_level::sse2) {}
};
TEST_F(differential, UnitSpansOnTheSse2Baseline) {
    sse2_only level;
    run(suites[2]);
}
TEST_F(differential, PolygonsLikeTheCallersOnTheSse2Baseline) {
    sse2_only level;
    run(suites[3]);
}
TEST_F(differential, RowsOfOneGlyphInOneBatchOnTheSse2Baseline) {
    sse2_only level;
    run(suites[4]);
}
TEST_F(differential, UnitKernelsAtTheirEdgesOnTheSse2Baseline) {
    sse2_only level;
    run(suites[5]);
}
TEST_F(differential, AxisAlignedQuadsThroughTheRectFormsOnTheSse2Baseline) {
    sse2_only level;
    run(suites[6]);
}
TEST_F(differential, RectsStraightToTheRectFormsOnTheSse2Baseline) {
    sse2_only level;
    run(suites[7]);
}
TEST_F(differential, PrewindowRowsOnTheSse2Baseline) {
    sse2_only level;
    run(suites[8]);
}
TEST_F(differential, ArbitraryStepsInOneBatchOnTheSse2Baseline) {
    sse2_only level;
    run(suites[9]);
}

}  // namespace
}  // namespace raster_test
