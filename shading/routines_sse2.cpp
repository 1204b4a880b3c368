// routines_sse2.cpp
// Fast forms of the built-in span routines on the SSE2 baseline. Each span takes one of
// three paths, chosen once per span, never per pixel:
//  - unit: u steps by exactly one texel per pixel from a whole number and v not at all
//    (sprites and glyphs drawn at their texture's size): runs of consecutive texels or
//    coverage bytes are combined with the frame four or sixteen at a time (eight or
//    sixteen through the AVX2 kernels of routines_avx2.cpp where fast_simd() allows,
//    decided in prepare(), once per draw);
//  - exact: spans of 16 pixels or more whose lanes are exact arithmetic progressions
//    (walk_exact, span_sse2.h): pixels are computed independently, four at a time (the
//    depth-tested routines eight at a time at the AVX2 level, avx2::depth_exact);
//  - running: the lanes are the running float32 sum, one vector addition per pixel
//    (walk_running); truncation, addressing, depth test and blending are done four pixels
//    at a time. At the AVX2 level a batch's spans take the chained form of this path
//    instead (chains_ahead, walk_chained in span_sse2.h; not "shaderrumput" and
//    "shaderkristal", whose dither word runs from pixel to pixel): the sums of up to
//    eight spans are made together (sixteen for "shaderflat", whose one lane would leave
//    a single chain), and each span is then drawn from them, eight pixels at a time, by
//    the AVX2 kernels. Some forms go further at that level:
//    the keyed routines hand a run of such spans that follow one another in the batch (the
//    rows of one polygon) to a group kernel in one call, the sums turned into texel
//    indices as they are made (keyed_drawer::spans, hold_run), and "shaderflat" hands its
//    runs of up to sixteen spans of any length to its own (depth_drawer::flat_groups,
//    avx2::flat_spans), so that no span goes through the per-span walk; "shadernormal" and
//    "shaderlaut" walk two neighbouring spans that share no word together, their two
//    chains of sums side by side (depth_drawer::spans); "shaderkristal" and
//    "shaderrumput" hand their spans of this path to their own eight-pixel kernels up to
//    sixteen in a call, drawn one after another in the batch's order
//    (depth_drawer::dithered_runs, avx2::kristal_spans and avx2::rumput_spans; a single
//    span through avx2::kristal_span and avx2::rumput_span). A span of these four whose
//    depth does not change along it (draw_poly from a script) has its depth test made
//    first at that level (depth_drawer::reach): a span hidden all along is not walked at
//    all.
// Every routine is a drawer: prepare() looks at the draw's buffers and vary slots once
// (nothing to draw, the reference form, or go), span() draws one span. sse2::X draws a
// single span with it; the rasteriser hands a whole draw's spans to the batch form
// sse2::X_batch (routines.h), so that the checks and constants are made once per draw. Draws whose
// written buffers overlap the ones they read go to the reference form, as do
// "shaderprewindow" draws with a negative stride: only there could reordering show.
//
// [SECTION] keyed 2D routines
// [SECTION] "shaderfont"
// [SECTION] "shaderprewindow"
// [SECTION] depth-tested 3D routines
// [SECTION] single spans and batches
// [SECTION] the fast forms by name
#include <algorithm>
#include <bit>
#include <type_traits>
#include "shading/dither_bits.h"
#include "shading/routines.h"
#include "shading/routines_avx2.h"
#include "shading/span_sse2.h"

namespace plexo {

using namespace span;

namespace {

// ---- [SECTION] keyed 2D routines ----

// Four pixels of a keyed routine: coordinates u, v in whole texels.
template <class Op>
inline void keyed4(uint32_t* d, const uint32_t* t, __m128i rows, __m128 u, __m128 v,
                   __m128i on = _mm_set1_epi32(-1)) {
    const __m128i c = coords16(u, v);
    const __m128i col = _mm_and_si128(low16(c), _mm_set1_epi32(511));
    const __m128i row = high16(c);
    const __m128i valid = _mm_and_si128(_mm_cmplt_epi32(row, rows), on);
    const __m128i idx = _mm_and_si128(_mm_or_si128(_mm_slli_epi32(row, 9), col), valid);
    const __m128i tex = gather4(t, idx);
    const __m128i draw = _mm_andnot_si128(_mm_cmpeq_epi32(tex, _mm_set1_epi32(static_cast<int>(key_colour))), valid);
    const __m128i dst = loadu(d);
    storeu(d, select(draw, Op::apply(tex, dst), dst));
}

template <class Op>
inline void keyed1(uint32_t* d, const uint32_t* t, uint32_t rows, float u, float v) {
    const uint32_t row = row2d(trunc_i32(v));
    if (row >= rows) return;
    const uint32_t texel = t[row * 512 + column2d(trunc_i32(u))];
    if (texel != key_colour) *d = Op::one(texel, *d);
}

// Four consecutive texels onto four consecutive pixels; lanes off in `on` keep the pixel.
template <class Op>
inline void keyed_group(uint32_t* d, const uint32_t* t, __m128i on = _mm_set1_epi32(-1)) {
    const __m128i tv = loadu(t), dv = loadu(d);
    const __m128i draw = _mm_andnot_si128(_mm_cmpeq_epi32(tv, _mm_set1_epi32(static_cast<int>(key_colour))), on);
    storeu(d, select(draw, Op::apply(tv, dv), dv));
}

// A run of m consecutive texels onto m consecutive pixels. A last group of fewer than four
// is done whole with its extra lanes masked off when the words it touches beyond the run
// lie inside both allocations (d_room pixels from d, texels up to t_end).
template <class Op>
inline void keyed_run(uint32_t* d, const uint32_t* t, int32_t m, int64_t d_room, const uint32_t* t_end) {
    int32_t i = 0;
    for (; i + 8 <= m; i += 8) {
        keyed_group<Op>(d + i, t + i);
        keyed_group<Op>(d + i + 4, t + i + 4);
    }
    if (i + 4 <= m) {
        keyed_group<Op>(d + i, t + i);
        i += 4;
    }
    if (i == m) return;
    if (i + 4 <= d_room && t + i + 4 <= t_end) {
        keyed_group<Op>(d + i, t + i, first_lanes(m - i));
        return;
    }
    for (; i < m; ++i)
        if (t[i] != key_colour) d[i] = Op::one(t[i], d[i]);
}

// The AVX2 kernel of the same formula (routines_avx2.h).
template <class Op>
constexpr avx2::keyed_op wide_op() {
    if constexpr (std::is_same_v<Op, op_copy>) return avx2::keyed_op::copy;
    else if constexpr (std::is_same_v<Op, op_mul>) return avx2::keyed_op::mul;
    else if constexpr (std::is_same_v<Op, op_mulover>) return avx2::keyed_op::mulover;
    else return avx2::keyed_op::window;
}

// Unit path: pixel k reads column (t0 + k) mod 512 of one row; runs end where it wraps.
// wide: the runs go to the AVX2 kernel.
template <class Op>
void keyed_unit(uint32_t* d, const uint32_t* trow, uint32_t col, int32_t n, int64_t d_room,
                const uint32_t* t_end, bool wide) {
    for (int32_t k = 0; k < n;) {
        const int32_t m = std::min<int32_t>(n - k, static_cast<int32_t>(512 - col));
        if (wide) avx2::keyed_run(wide_op<Op>(), d + k, trow + col, m, d_room - k, t_end);
        else keyed_run<Op>(d + k, trow + col, m, d_room - k, t_end);
        k += m;
        col = 0;
    }
}

// The pixels of a keyed span that is not a unit run, for the lane walks (span_sse2.h).
template <class Op>
struct keyed_pixels {
    static constexpr int lanes = 2;
    static constexpr lane_pick pick[2] = {{1, 0}, {2, 0}};
    uint32_t* d;
    const uint32_t* t;
    uint32_t rows;
    __m128i rows_v;
    bool wide;  // whole groups of eight from rows go to the AVX2 kernel
    void group(int32_t k, const __m128* v, __m128i on) { keyed4<Op>(d + k, t, rows_v, v[0], v[1], on); }
    void one(int32_t k, const float* v) { keyed1<Op>(d + k, t, rows, v[0], v[1]); }
    int32_t wide_rows(const float* const* row, int32_t n, bool whole) {
        return wide ? avx2::keyed_coords(wide_op<Op>(), d, t, rows, row[0], row[1], n, whole) : 0;
    }
};

// Whether two spans have the same count, u start and steps of u and v: what the unit test
// of "shaderfont" reads (the rows of one glyph share them).
inline bool same_shape(const plexo_span& a, const plexo_span& b) {
    return a.count == b.count && std::bit_cast<uint32_t>(a.start[1]) == std::bit_cast<uint32_t>(b.start[1]) &&
           std::bit_cast<uint32_t>(a.step[1]) == std::bit_cast<uint32_t>(b.step[1]) &&
           std::bit_cast<uint32_t>(a.step[2]) == std::bit_cast<uint32_t>(b.step[2]);
}

// Row r of a span_rect (core/raster.h) as the span the walk gives, with the lanes it gives:
// all that the unit paths of the routines with a rect form read.
inline plexo_span rect_row(const span_rect& q, int64_t first, float v) {
    plexo_span sp{};
    sp.first = static_cast<int32_t>(first);
    sp.count = q.count;
    sp.inv_count = q.inv_count;
    sp.start[1] = q.u;
    sp.step[1] = q.du;
    sp.start[2] = v;
    return sp;
}

// Rows handed to an AVX2 kernel in one call.
constexpr int32_t span_queue = 32;

// Whether row_sse of every row's v (v_0 = q.v, v_r+1 = v_r + q.dv in float32) is row0 + r,
// all below `limit`: dv is exactly 1 and v a multiple of 1/16 from 0 on with v + rows
// below 2^19, so that every sum is exact (23 bits) and truncates to the one before plus 1,
// and the rows stay below 32768, where row_sse's clamp would start.
inline bool consecutive_rows(const span_rect& q, uint32_t limit, uint32_t& row0) {
    if (std::bit_cast<uint32_t>(q.dv) != 0x3F800000u || !(q.v >= 0.0f) || !(q.v + static_cast<float>(q.rows) < 524288.0f))
        return false;
    const float sixteenths = q.v * 16.0f;  // exact
    if (static_cast<float>(static_cast<int32_t>(sixteenths)) != sixteenths) return false;
    row0 = static_cast<uint32_t>(static_cast<int32_t>(q.v));
    return row0 + static_cast<uint32_t>(q.rows) <= std::min<uint32_t>(limit, 32768);
}

// The rows of a span_rect whose unit path is proven for the rect (u a unit run that does
// not wrap): a row whose first lies in [0, last_first] and whose source row (row_sse of
// its v) is below row_limit is drawn from pixels colour + first and sources src + row *
// row_size. When every row is such and the source rows are consecutive, all of them go
// to block(d, s) at once; else they are queued up to span_queue at a time with no call in
// that loop (everything stays in registers), then handed to rows(d, s, queued); any other
// row goes alone to other(first, v).
template <int32_t row_size, class S, class Block, class Rows, class Other>
inline void queue_rect_rows(const span_rect& q, int64_t last_first, uint32_t row_limit, uint32_t* colour,
                            const S* src, Block block, Rows rows, Other other) {
    const int32_t rows_n = q.rows;
    const int64_t stride = q.stride;
    const float dv = q.dv;
    int64_t first = q.first;
    float v = q.v;
    if (last_first < 0) {
        for (int32_t r = 0; r < rows_n; ++r, first += stride, v += dv) other(first, v);
        return;
    }
    uint32_t row0;
    if (first >= 0 && first + (rows_n - 1) * stride <= last_first && consecutive_rows(q, row_limit, row0))
        return block(colour + first, src + row0 * row_size);
    uint32_t* dq[span_queue];
    const S* sq[span_queue];
    for (int32_t r = 0; r < rows_n;) {
        const int32_t end = std::min(rows_n, r + span_queue);
        int32_t queued = 0;
        for (; r < end; ++r, first += stride, v += dv) {
            const uint32_t row = row_sse(v);
            if (static_cast<uint64_t>(first) > static_cast<uint64_t>(last_first) || row >= row_limit) break;
            dq[queued] = colour + first;
            sq[queued] = src + row * row_size;
            ++queued;
        }
        if (queued) rows(dq, sq, queued);
        if (r < end) {
            other(first, v);
            ++r, first += stride, v += dv;
        }
    }
}

// Whether the span() of a 2D drawer whose colour buffer holds `pixels` words hands q to
// its running(): q lies inside and is not a unit run (for chains_ahead's look-ahead).
inline bool walks_2d(const plexo_span& q, int64_t pixels) {
    int32_t t0;
    return q.first >= 0 && static_cast<int64_t>(q.first) + q.count <= pixels &&
           !(unit_columns(q.start[1], q.step[1], q.count, t0) && zero_step(q.step[2]));
}

// What a drawer's prepare() finds for a draw.
enum class ready { nothing, reference, go };

template <class Op, plexo_shader_proc Reference>
struct keyed_drawer {
    static constexpr plexo_shader_proc reference = Reference;
    uint32_t* colour;
    int64_t pixels;      // words of the colour buffer
    int64_t room;        // words from its start to the end of its allocation
    const uint32_t* tex;
    const uint32_t* tex_end;  // end of the texel block's allocation
    uint32_t rows;
    uint32_t whole_rows;      // rows whose 512 texels and 7 more lie inside the allocation
    bool wide;                // unit runs through the AVX2 kernel

    ready prepare(const plexo_context& ctx) {
        const plexo_buffer& dst = ctx.buffer[PLEXO_VARY_TARGET];
        const plexo_buffer& t = ctx.buffer[PLEXO_VARY_TEXTURE];
        wide = fast_simd() == simd_level::avx2;
        rows = texture_rows(t);
        if (!dst.data || rows == 0) return ready::nothing;
        if (overlap(dst, t)) return ready::reference;
        colour = words(dst);
        pixels = dst.size / 4;
        room = (dst.size + dst.guard_after) / 4;
        tex = words(t);
        tex_end = tex + (t.size + t.guard_after) / 4;
        whole_rows = static_cast<uint32_t>(std::clamp<int64_t>((tex_end - tex - 7) / 512, 0, rows));
        return ready::go;
    }

    void span(const plexo_span& sp) {
        const int32_t n = sp.count;
        if (sp.first < 0 || static_cast<int64_t>(sp.first) + n > pixels) return;
        uint32_t* d = colour + sp.first;
        int32_t t0;
        if (unit_columns(sp.start[1], sp.step[1], n, t0) && zero_step(sp.step[2])) {
            const uint32_t row = row_sse(sp.start[2]);
            if (row < rows) keyed_unit<Op>(d, tex + row * 512, static_cast<uint32_t>(t0) & 511, n, room - sp.first, tex_end, wide);
            return;
        }
        running(sp);
    }

    // A rect's rows (span_rect): false, before drawing any, when they are no unit runs.
    // Rows inside the frame and the allocations whose texels need no wrap go to the
    // kernel together, in order; every other row through span(), which checks everything.
    bool rect(const span_rect& q) {
        const int32_t n = q.count;
        int32_t t0;
        if (!unit_columns(q.u, q.du, n, t0)) return false;  // step[2] is +0
        const uint32_t col = static_cast<uint32_t>(t0) & 511;
        const int64_t run = wide ? (n + 7) & ~7 : n;  // words the AVX2 kernel may touch
        // first <= last_first: the row lies inside the buffer and the kernel's words inside the allocation.
        const int64_t last_first = col + static_cast<uint32_t>(n) <= 512 ? std::min(pixels - n, room - run) : -1;
        auto other = [&](int64_t first, float v) { rect_row_span(q, first, v); };
        auto one = [&](uint32_t* d, const uint32_t* t) { keyed_run<Op>(d, t, n, room - (d - colour), tex_end); };
        if (wide) {
            queue_rect_rows<512>(q, last_first, whole_rows, colour, tex + col,
                                 [&](uint32_t* d, const uint32_t* t) {
                                     avx2::keyed_block(wide_op<Op>(), d, q.stride, t, 512, q.rows, n);
                                 },
                                 [&](uint32_t* const* d, const uint32_t* const* t, int32_t k) {
                                     avx2::keyed_rows(wide_op<Op>(), d, t, k, n);
                                 }, other);
        } else {
            queue_rect_rows<512>(q, last_first, rows, colour, tex + col,
                                 [&](uint32_t* d, const uint32_t* t) {
                                     for (int32_t r = 0; r < q.rows; ++r) one(d + r * int64_t(q.stride), t + r * 512);
                                 },
                                 [&](uint32_t* const* d, const uint32_t* const* t, int32_t k) {
                                     for (int32_t i = 0; i < k; ++i) one(d[i], t[i]);
                                 }, other);
        }
        return true;
    }
    __attribute__((noinline)) void rect_row_span(const span_rect& q, int64_t first, float v) {
        span(rect_row(q, first, v));
    }

    __attribute__((noinline)) void running(const plexo_span& sp) {
        keyed_pixels<Op> w{colour + sp.first, tex, rows, _mm_set1_epi32(static_cast<int>(rows)), wide};
        if (&sp + 1 < ahead.end && walks_2d((&sp)[1], pixels)) prefetch_span(colour, (&sp)[1]);
        walk_chained(w, ahead, sp, room - sp.first, [this](const plexo_span& q) { return walks_2d(q, pixels); });
    }
    chains_ahead<keyed_pixels<Op>> ahead;

    // At the AVX2 level, the batch's runs of spans that take the running sum go to the
    // group kernel together, their u and v made into texel indices as they are summed;
    // every other span through span().
    void spans(const plexo_span* sp, int32_t count) {
        // The group's indices, eight a pixel, in the rows' storage.
        static_assert(sizeof(ahead.rows) >= sizeof(int32_t) * chain_spans * chain_capacity);
        int32_t* index = reinterpret_cast<int32_t*>(&ahead.rows[0][0]);
        for (int32_t i = 0; i < count;) {
            const int m = ahead.hold_run(sp + i, [this](const plexo_span& q) { return groups(q); });
            if (m == 0) {
                span(sp[i++]);
                continue;
            }
            prefetch_span(colour, sp[i]);  // fetched while the indices are made
            avx2::chained_spans g = ahead.group();  // g.index is `index`
            g.limit = rows * 512;
            g.inside = avx2::keyed_index_rows(g, index);
            avx2::keyed_spans(wide_op<Op>(), colour, tex, g);
            i += m;
        }
    }
    // Whether span() would walk q with the running sum, with room for whole groups of eight
    // (and the texture no taller than the group kernel's indices allow).
    bool groups(const plexo_span& q) const {
        return rows <= 32768 && walks_2d(q, pixels) && end_of_eights(q) <= room && !lanes_exact<keyed_pixels<Op>>(&q);
    }

    void finish(plexo_context&) {}
};

// ---- [SECTION] "shaderfont" ----

struct font_state {
    const uint8_t* atlas;
    uint32_t rows;
    uint32_t opacity;
    uint32_t colour;
    __m128i rows_v, opacity_v, colour16;
};

// Four pixels blended towards colour16 (the colour's bytes c in 16-bit lanes as c << 8,
// font_colour16) by effective coverages a32 (pixel j: a'_j in both 16-bit halves of dword
// j); pixels whose a' is 0 keep their value. (x * w) >> 8 is taken as the high half of
// (x << 8) * w: the pixel bytes unpack into the high bytes of their lanes.
inline void font_blend(uint32_t* d, __m128i a32, __m128i colour16) {
    const __m128i z = _mm_setzero_si128();
    const __m128i w_lo = _mm_unpacklo_epi32(a32, a32), w_hi = _mm_unpackhi_epi32(a32, a32);
    const __m128i k255 = _mm_set1_epi16(255);
    const __m128i dst = loadu(d);
    const __m128i dl = _mm_unpacklo_epi8(z, dst), dh = _mm_unpackhi_epi8(z, dst);
    const __m128i lo = _mm_add_epi16(_mm_mulhi_epu16(dl, _mm_sub_epi16(k255, w_lo)), _mm_mulhi_epu16(colour16, w_lo));
    const __m128i hi = _mm_add_epi16(_mm_mulhi_epu16(dh, _mm_sub_epi16(k255, w_hi)), _mm_mulhi_epu16(colour16, w_hi));
    storeu(d, select(_mm_cmpeq_epi32(a32, z), dst, _mm_packus_epi16(lo, hi)));
}

// The drawing colour as font_blend takes it.
inline __m128i font_colour16(uint32_t colour) {
    return _mm_unpacklo_epi8(_mm_setzero_si128(), _mm_set1_epi32(static_cast<int>(colour)));
}

inline void font4(uint32_t* d, const font_state& f, __m128 u, __m128 v, __m128i on) {
    const __m128i c = coords16(u, v);
    const __m128i col = _mm_and_si128(low16(c), _mm_set1_epi32(255));
    const __m128i row = high16(c);
    const __m128i valid = _mm_and_si128(_mm_cmplt_epi32(row, f.rows_v), on);
    const __m128i idx = _mm_and_si128(_mm_or_si128(_mm_slli_epi32(row, 8), col), valid);
    const __m128i cov = _mm_and_si128(gather4_bytes(f.atlas, idx), valid);
    // a' = (a * o) >> 8 for a >= font_coverage_min, else 0; o is at most 256, so a' fits 16 bits.
    __m128i a2 = _mm_srli_epi32(_mm_mullo_epi16(cov, f.opacity_v), 8);
    a2 = _mm_and_si128(a2, _mm_cmpgt_epi32(cov, _mm_set1_epi32(font_coverage_min - 1)));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(a2, _mm_setzero_si128())) == 0xFFFF) return;
    const __m128i a16 = _mm_packs_epi32(a2, a2);  // a' fits: at most 255
    font_blend(d, _mm_unpacklo_epi16(a16, a16), f.colour16);
}

inline void font1(uint32_t* d, const font_state& f, float u, float v) {
    const uint32_t row = row2d(trunc_i32(v));
    if (row >= f.rows) return;
    const uint32_t a = f.atlas[row * 256 + column_font(trunc_i32(u))];
    if (a < font_coverage_min) return;
    const uint32_t a2 = (a * f.opacity) >> 8;
    if (a2) *d = blend_font(f.colour, *d, a2);
}

struct font_pixels {
    static constexpr int lanes = 2;
    static constexpr lane_pick pick[2] = {{1, 0}, {2, 0}};
    uint32_t* d;
    font_state f;
    void group(int32_t k, const __m128* v, __m128i on) { font4(d + k, f, v[0], v[1], on); }
    void one(int32_t k, const float* v) { font1(d + k, f, v[0], v[1]); }
    int32_t wide_rows(const float* const* row, int32_t n, bool whole) {
        return avx2::font_coords(d, f.atlas, f.rows, row[0], row[1], n, whole, f.opacity, f.colour);
    }
};

// Four pixels blended by the effective coverages in the low four bytes of a8 (0: keep).
inline void font_blend4(uint32_t* d, __m128i a8, __m128i colour16) {
    const __m128i a16 = _mm_unpacklo_epi8(a8, _mm_setzero_si128());
    font_blend(d, _mm_unpacklo_epi16(a16, a16), colour16);
}

// Effective coverages a' of sixteen coverage bytes: (a * o) >> 8 where a >= font_coverage_min, else 0.
inline __m128i font_coverage16(__m128i cov, __m128i opacity16) {
    const __m128i z = _mm_setzero_si128();
    const __m128i drawn = _mm_cmpeq_epi8(_mm_max_epu8(cov, _mm_set1_epi8(static_cast<char>(font_coverage_min))), cov);
    const __m128i lo = _mm_mulhi_epu16(_mm_unpacklo_epi8(z, cov), opacity16);  // (a * o) >> 8
    const __m128i hi = _mm_mulhi_epu16(_mm_unpackhi_epi8(z, cov), opacity16);
    return _mm_and_si128(_mm_packus_epi16(lo, hi), drawn);
}

// Sixteen coverage bytes onto pixels d .. d + 15, of which the first `left` belong to the
// run: bytes below font_coverage_min, and those whose a' is 0, are dropped sixteen at a time before any
// pixel is read; groups of four pixels with something to draw are blended whole (the
// caller makes sure all sixteen bytes and pixels lie inside their allocations).
inline void font_chunk(uint32_t* d, const uint8_t* c, int32_t left, __m128i opacity16, __m128i colour16) {
    __m128i cov = loadu(c);
    if (left < 16) cov = _mm_and_si128(cov, loadu(prefix_bytes + 16 - left));
    const __m128i a2 = font_coverage16(cov, opacity16);
    const int drawn = _mm_movemask_epi8(_mm_cmpeq_epi8(a2, _mm_setzero_si128())) ^ 0xFFFF;
    if (drawn & 0x000F) font_blend4(d, a2, colour16);
    if (drawn & 0x00F0) font_blend4(d + 4, _mm_srli_si128(a2, 4), colour16);
    if (drawn & 0x0F00) font_blend4(d + 8, _mm_srli_si128(a2, 8), colour16);
    if (drawn & 0xF000) font_blend4(d + 12, _mm_srli_si128(a2, 12), colour16);
}

// A run of m consecutive coverage bytes onto m consecutive pixels, sixteen at a time while
// the bytes and pixels loaded lie inside the atlas's allocation (up to c_end) and the
// colour buffer's (d_room pixels from d), pixel by pixel from where they would not.
__attribute__((noinline)) void font_run_at_end(uint32_t* d, const uint8_t* c, int32_t m, int64_t d_room,
                                               const uint8_t* c_end, uint32_t opacity, __m128i opacity16,
                                               __m128i colour16, uint32_t colour) {
    int32_t i = 0;
    for (; i < m && c + i + 16 <= c_end && i + 16 <= d_room; i += 16)
        font_chunk(d + i, c + i, m - i, opacity16, colour16);
    for (; i < m; ++i) {
        if (c[i] < font_coverage_min) continue;
        const uint32_t a2 = (c[i] * opacity) >> 8;
        if (a2) d[i] = blend_font(colour, d[i], a2);
    }
}

inline void font_run(uint32_t* d, const uint8_t* c, int32_t m, int64_t d_room, const uint8_t* c_end,
                     uint32_t opacity, __m128i opacity16, __m128i colour16, uint32_t colour) {
    const int32_t whole = (m + 15) & ~15;
    if (c + whole > c_end || whole > d_room)
        return font_run_at_end(d, c, m, d_room, c_end, opacity, opacity16, colour16, colour);
    for (int32_t i = 0; i < m; i += 16) font_chunk(d + i, c + i, m - i, opacity16, colour16);
}

struct font_drawer {
    static constexpr plexo_shader_proc reference = ref::font;
    uint32_t* colour_buf;
    int64_t pixels, room;
    const uint8_t* atlas;
    const uint8_t* atlas_end;  // end of the atlas's allocation
    uint32_t rows, opacity, colour;
    uint32_t whole_rows;  // rows whose 256 bytes and 16 more lie inside the allocation
    __m128i opacity16, colour16;
    bool wide;            // unit runs through the AVX2 kernel

    ready prepare(const plexo_context& ctx) {
        const plexo_buffer& dst = ctx.buffer[PLEXO_VARY_TARGET];
        const plexo_buffer& a = ctx.buffer[PLEXO_VARY_TEXTURE];
        wide = fast_simd() == simd_level::avx2;
        rows = atlas_rows(a);
        if (!ctx.vary || !dst.data || rows == 0) return ready::nothing;
        opacity = font_opacity(ctx.vary[PLEXO_VARY_OPACITY]);
        if (opacity == 0) return ready::nothing;  // a' is 0 everywhere: nothing is written
        if (overlap(dst, a)) return ready::reference;
        colour_buf = words(dst);
        pixels = dst.size / 4;
        room = (dst.size + dst.guard_after) / 4;
        atlas = a.data;
        atlas_end = a.data + a.size + a.guard_after;
        whole_rows = static_cast<uint32_t>(std::clamp<int64_t>((a.size + a.guard_after - 16) / 256, 0, rows));
        colour = ctx.vary[PLEXO_VARY_COLOR];
        opacity16 = _mm_set1_epi16(static_cast<int16_t>(opacity));
        colour16 = font_colour16(colour);
        return ready::go;
    }

    void span(const plexo_span& sp) {
        const int32_t n = sp.count;
        const int64_t end = static_cast<int64_t>(sp.first) + n;
        if (sp.first < 0 || end > pixels) return;
        int32_t t0;
        if (!(unit_columns(sp.start[1], sp.step[1], n, t0) && zero_step(sp.step[2]))) return running(sp);
        // Unit path: one atlas row, columns (t0 + k) mod 256, runs ending where they wrap.
        const uint32_t row = row_sse(sp.start[2]);
        if (row >= rows) return;
        const uint8_t* crow = atlas + row * 256;
        uint32_t* d = colour_buf + sp.first;
        uint32_t col = static_cast<uint32_t>(t0) & 255;
        if (col + static_cast<uint32_t>(n) <= 256 && row < whole_rows && end + 15 <= room) {
            // Sixteen bytes and pixels at a time stay inside both allocations.
            if (wide) return avx2::font_unit(d, crow + col, n, opacity, colour);
            for (int32_t i = 0; i < n; i += 16) font_chunk(d + i, crow + col + i, n - i, opacity16, colour16);
            return;
        }
        const int64_t d_room = room - sp.first;
        for (int32_t k = 0; k < n;) {
            const int32_t m = std::min<int32_t>(n - k, static_cast<int32_t>(256 - col));
            font_run(d + k, crow + col, m, d_room - k, atlas_end, opacity, opacity16, colour16, colour);
            k += m;
            col = 0;
        }
    }

    // A draw's spans: the unit test is made once for each run of spans of one shape
    // (same_shape: the rows of a glyph); a span of the run whose place, row or room is not
    // proven here goes through span(), which checks everything again.
    void spans(const plexo_span* sp, int32_t count) {
        for (int32_t i = 0; i < count;) {
            const plexo_span& s = sp[i];
            const int32_t n = s.count;
            int32_t t0;
            if (!(unit_columns(s.start[1], s.step[1], n, t0) && zero_step(s.step[2]) &&
                  (static_cast<uint32_t>(t0) & 255) + static_cast<uint32_t>(n) <= 256)) {
                span(s);
                ++i;
                continue;
            }
            const uint32_t col = static_cast<uint32_t>(t0) & 255;
            // first <= last_first: the span ends inside the buffer with 15 more words of room.
            const int64_t last_first = std::min(pixels, room - 15) - n;
            // The proven rows go to the AVX2 kernel together, in order, before any other span.
            uint32_t* dq[span_queue];
            const uint8_t* cq[span_queue];
            int32_t queued = 0;
            auto flush = [&] {
                if (queued) avx2::font_rows(dq, cq, queued, n, opacity, colour);
                queued = 0;
            };
            int32_t j = i;
            for (; j < count && same_shape(sp[j], s); ++j) {
                const plexo_span& r = sp[j];
                const uint32_t row = row_sse(r.start[2]);
                if (r.first < 0 || r.first > last_first || row >= whole_rows) {
                    flush();
                    span(r);
                    continue;
                }
                uint32_t* d = colour_buf + r.first;
                const uint8_t* c = atlas + row * 256 + col;
                if (wide) {
                    dq[queued] = d;
                    cq[queued] = c;
                    if (++queued == span_queue) flush();
                } else {
                    for (int32_t k = 0; k < n; k += 16) font_chunk(d + k, c + k, n - k, opacity16, colour16);
                }
            }
            flush();
            i = j;
        }
    }

    // A rect's rows (span_rect), as spans() draws a run of one shape: false, before
    // drawing any, when they are no unit runs.
    bool rect(const span_rect& q) {
        const int32_t n = q.count;
        int32_t t0;
        if (!unit_columns(q.u, q.du, n, t0)) return false;  // step[2] is +0
        const uint32_t col = static_cast<uint32_t>(t0) & 255;
        // first <= last_first: the row ends inside the buffer with 15 more words of room.
        const int64_t last_first = col + static_cast<uint32_t>(n) <= 256 ? std::min(pixels, room - 15) - n : -1;
        auto other = [&](int64_t first, float v) { rect_row_span(q, first, v); };
        auto one = [&](uint32_t* d, const uint8_t* c) {
            for (int32_t j = 0; j < n; j += 16) font_chunk(d + j, c + j, n - j, opacity16, colour16);
        };
        queue_rect_rows<256>(q, last_first, whole_rows, colour_buf, atlas + col,
                             [&](uint32_t* d, const uint8_t* c) {
                                 if (wide) return avx2::font_block(d, q.stride, c, 256, q.rows, n, opacity, colour);
                                 for (int32_t r = 0; r < q.rows; ++r) one(d + r * int64_t(q.stride), c + r * 256);
                             },
                             [&](uint32_t* const* d, const uint8_t* const* c, int32_t k) {
                                 if (wide) return avx2::font_rows(d, c, k, n, opacity, colour);
                                 for (int32_t i = 0; i < k; ++i) one(d[i], c[i]);
                             }, other);
        return true;
    }
    __attribute__((noinline)) void rect_row_span(const span_rect& q, int64_t first, float v) {
        span(rect_row(q, first, v));
    }

    __attribute__((noinline)) void running(const plexo_span& sp) {
        font_pixels w;
        w.d = colour_buf + sp.first;
        w.f.atlas = atlas;
        w.f.rows = rows;
        w.f.opacity = opacity;
        w.f.colour = colour;
        w.f.rows_v = _mm_set1_epi32(static_cast<int>(rows));
        w.f.opacity_v = _mm_set1_epi32(static_cast<int>(opacity));
        w.f.colour16 = colour16;
        if (&sp + 1 < ahead.end && walks_2d((&sp)[1], pixels)) prefetch_span(colour_buf, (&sp)[1]);
        walk_chained(w, ahead, sp, room - sp.first, [this](const plexo_span& q) { return walks_2d(q, pixels); });
    }
    chains_ahead<font_pixels> ahead;

    void finish(plexo_context&) {}
};

// ---- [SECTION] "shaderprewindow" ----

// Sum of the eight weighted samples per byte, for the four bytes of one 16-bit half.
inline __m128i pre_half(__m128i (*half)(__m128i, __m128i), const __m128i w[7]) {
    const __m128i z = _mm_setzero_si128();
    __m128i s = _mm_add_epi16(half(w[0], z), half(w[1], z));
    s = _mm_add_epi16(s, half(w[2], z));
    s = _mm_add_epi16(s, half(w[3], z));
    s = _mm_add_epi16(s, half(w[4], z));
    s = _mm_add_epi16(s, half(w[5], z));
    const __m128i twice = half(w[6], z);
    s = _mm_add_epi16(s, _mm_add_epi16(twice, twice));
    return _mm_srli_epi16(s, 3);
}

struct prewindow_drawer {
    static constexpr plexo_shader_proc reference = ref::prewindow;
    const plexo_buffer* dst;
    int64_t s;
    bool wide;  // spans through the AVX2 kernel

    ready prepare(const plexo_context& ctx) {
        dst = &ctx.buffer[PLEXO_VARY_TARGET];
        wide = fast_simd() == simd_level::avx2;
        if (!ctx.vary || !dst->data) return ready::nothing;
        s = static_cast<int32_t>(ctx.vary[PLEXO_VARY_STRIDE]);
        // With s >= 0 every sample lies at or after its own pixel, so reading four pixels'
        // samples before writing them sees what the pixel-by-pixel order sees.
        return s < 0 ? ready::reference : ready::go;
    }

    void span(const plexo_span& sp) {
        if (!holds_span(*dst, sp) || !prewindow_reads_inside(*dst, sp, s)) return;
        uint32_t* P = words(*dst);
        const int64_t first = sp.first, n = sp.count;
        int64_t k = wide ? avx2::prewindow_run(P + first, n, s) : 0;
        for (; k + 4 <= n; k += 4) {
            const uint32_t* p = P + first + k;
            const __m128i w[7] = {loadu(p),     loadu(p + 1),     loadu(p + s),        loadu(p + s + 1),
                                  loadu(p + 2), loadu(p + 2 * s), loadu(p + 2 * s + 2)};
            const __m128i lo = pre_half([](__m128i a, __m128i b) { return _mm_unpacklo_epi8(a, b); }, w);
            const __m128i hi = pre_half([](__m128i a, __m128i b) { return _mm_unpackhi_epi8(a, b); }, w);
            storeu(P + first + k, _mm_packus_epi16(lo, hi));
        }
        for (; k < n; ++k) {
            uint32_t* p = P + first + k;
            const uint32_t w[8] = {p[0], p[1], p[s], p[s + 1], p[2], p[2 * s], p[2 * s + 2], p[2 * s + 2]};
            uint32_t r = 0;
            for (int c = 0; c < 4; ++c) {
                uint32_t sum = 0;
                for (uint32_t x : w) sum += byte_of(x, c);
                r |= (sum >> 3) << (8 * c);
            }
            *p = r;
        }
    }

    void finish(plexo_context&) {}
};

// ---- [SECTION] depth-tested 3D routines ----

enum class depth_kind { normal, laut, flat, rumput, kristal };

// The AVX2 kernels' formula of a depth-tested routine without a dither word.
template <depth_kind K>
constexpr avx2::depth_op wide_depth_op =
    K == depth_kind::laut ? avx2::depth_op::laut : K == depth_kind::flat ? avx2::depth_op::flat : avx2::depth_op::normal;


template <depth_kind K>
struct depth_span {
    uint32_t* colour;
    int32_t* depth;
    const uint32_t* tex;
    uint32_t* acc;
    uint32_t flat;
    uint32_t dither;
    int64_t pixels;  // colour buffer words ("shaderrumput" drops extra writes beyond them)
};

// One pixel in the reference's order: z, step, test, then the routine's own part.
template <depth_kind K>
inline void depth1(depth_span<K>& ds, int32_t p, int32_t z, float u, float v) {
    if (z >= ds.depth[p]) return;
    const uint32_t col = texel16(trunc_i32(u)), row = texel16(trunc_i32(v));
    if constexpr (K == depth_kind::flat) {
        ds.colour[p] = ds.flat;
        ds.depth[p] = z;
    } else if constexpr (K == depth_kind::kristal) {
        ds.dither = rotl1(ds.dither);
        const uint32_t t = ds.tex[(row << 9) | ((col + 1 + (ds.dither & 1)) & 511)];
        ds.depth[p] = z;
        ds.colour[p] = t;
        ds.acc[p] += 16 * ((t >> 8) & 0xFF);
    } else {
        const uint32_t t = ds.tex[(row << 9) | col];
        ds.depth[p] = z;
        if constexpr (K == depth_kind::laut) {
            ds.colour[p] = blend_laut(t, ds.colour[p]);
        } else {
            ds.colour[p] = t;
            if constexpr (K == depth_kind::rumput) {
                ds.dither = rotl1(ds.dither);
                if (ds.dither & 1) rumput_extra_writes(ds.colour, ds.pixels, p, t);
            }
        }
    }
}

// Four pixels p .. p + 3 with depths from z and texture coordinates u, v (sixteenths).
template <depth_kind K>
inline void depth4(depth_span<K>& ds, int32_t p, __m128 zf, __m128 u, __m128 v, __m128i on = _mm_set1_epi32(-1)) {
    const __m128i z = _mm_cvttps_epi32(zf);
    const __m128i dz = loadu(ds.depth + p);
    const __m128i pass = _mm_and_si128(_mm_cmpgt_epi32(dz, z), on);
    const int mask = _mm_movemask_ps(_mm_castsi128_ps(pass));
    if (mask == 0) return;
    if constexpr (K == depth_kind::flat) {
        storeu(ds.colour + p, select(pass, _mm_set1_epi32(static_cast<int>(ds.flat)), loadu(ds.colour + p)));
        storeu(ds.depth + p, select(pass, z, dz));
        return;
    } else {
        const __m128i c = _mm_srli_epi16(_mm_and_si128(coords16(u, v), _mm_set1_epi16(0x1FF0)), 4);
        __m128i col = low16(c);
        const __m128i row = _mm_slli_epi32(high16(c), 9);
        if constexpr (K == depth_kind::rumput) {
            // Extra writes land on neighbours and earlier rows: keep the pixel order.
            alignas(16) int32_t zi[4], idx[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(zi), z);
            _mm_store_si128(reinterpret_cast<__m128i*>(idx), _mm_or_si128(row, col));
            for (int j = 0; j < 4; ++j) {
                if (!(mask & (1 << j))) continue;
                const uint32_t t = ds.tex[idx[j]];
                const int32_t q = p + j;
                ds.depth[q] = zi[j];
                ds.colour[q] = t;
                ds.dither = rotl1(ds.dither);
                if (ds.dither & 1) rumput_extra_writes(ds.colour, ds.pixels, q, t);
            }
            return;
        } else {
            if constexpr (K == depth_kind::kristal) {
                const __m128i bits = _mm_load_si128(
                    reinterpret_cast<const __m128i*>(dither_table.lane[(mask << 4) | (ds.dither >> 28)]));
                col = _mm_and_si128(_mm_add_epi32(col, _mm_add_epi32(bits, _mm_set1_epi32(1))), _mm_set1_epi32(511));
                ds.dither = dither_after(ds.dither, mask);
            }
            const __m128i t = gather4(ds.tex, _mm_or_si128(row, col));
            storeu(ds.depth + p, select(pass, z, dz));
            const __m128i dc = loadu(ds.colour + p);
            if constexpr (K == depth_kind::laut) {
                storeu(ds.colour + p, select(pass, op_laut::apply(t, dc), dc));
            } else {
                storeu(ds.colour + p, select(pass, t, dc));
            }
            if constexpr (K == depth_kind::kristal) {
                const __m128i green = _mm_slli_epi32(_mm_and_si128(_mm_srli_epi32(t, 8), _mm_set1_epi32(255)), 4);
                storeu(ds.acc + p, _mm_add_epi32(loadu(ds.acc + p), _mm_and_si128(pass, green)));
            }
        }
    }
}

// The pixels of a depth-tested span, for the lane walks: z is lane 0 at the pixel, u and v
// lanes 2 and 3 after its step. "shaderflat" reads no texture and needs only z.
template <depth_kind K>
struct depth_pixels {
    static constexpr bool textured = K != depth_kind::flat;
    static constexpr int lanes = textured ? 3 : 1;
    static constexpr lane_pick pick[3] = {{0, 0}, {2, 1}, {3, 1}};
    depth_span<K> ds;
    int32_t first;
    bool wide;  // whole groups of eight from rows go to the AVX2 kernel (no dither word)
    void group(int32_t k, const __m128* v, __m128i on) {
        if constexpr (textured) depth4<K>(ds, first + k, v[0], v[1], v[2], on);
        else depth4<K>(ds, first + k, v[0], v[0], v[0], on);
    }
    void one(int32_t k, const float* v) {
        if constexpr (textured) depth1<K>(ds, first + k, trunc_i32(v[0]), v[1], v[2]);
        else depth1<K>(ds, first + k, trunc_i32(v[0]), 0.0f, 0.0f);
    }
    // An exact span at the AVX2 level, eight pixels at a time, where room8 says that whole
    // groups of eight may be written; false where it is left to walk_exact.
    bool wide_exact(const plexo_span& sp, bool room8) {
        if (!wide || !room8) return false;
        avx2::depth_exact(wide_depth_op<K>, ds.colour + first, ds.depth + first, ds.tex, ds.flat, sp.start, sp.step,
                          sp.count);
        return true;
    }
    int32_t wide_rows(const float* const* row, int32_t n, bool whole) {
        if (!wide) return 0;
        return avx2::depth_coords(wide_depth_op<K>, ds.colour + first, ds.depth + first, ds.tex, ds.flat, row[0],
                                  row[textured ? 1 : 0], row[textured ? 2 : 0], n, whole);
    }
};

template <depth_kind K, plexo_shader_proc Reference>
struct depth_drawer {
    static constexpr plexo_shader_proc reference = Reference;
    static constexpr bool textured = K != depth_kind::flat;
    static constexpr bool accum = K == depth_kind::kristal;
    // The routines that rotate the dither word draw pixel by pixel in order; the chains made
    // ahead and the AVX2 kernel serve the others.
    static constexpr bool dithered = K == depth_kind::rumput || K == depth_kind::kristal;
    bool wide;  // the AVX2 level
    depth_span<K> ds;
    int64_t pixels;  // words every buffer the routine indexes by pixel holds
    int64_t room;    // words from their starts to the nearest end of their allocations

    ready prepare(const plexo_context& ctx) {
        const plexo_buffer& dst = ctx.buffer[PLEXO_VARY_TARGET];
        const plexo_buffer& zb = ctx.buffer[PLEXO_VARY_ZBUFFER];
        const plexo_buffer& tex = ctx.buffer[PLEXO_VARY_TEXTURE];
        const plexo_buffer& ab = ctx.buffer[PLEXO_VARY_ACCUM];
        const int64_t frame = static_cast<int64_t>(ctx.frame_width) * ctx.frame_height * 4;
        if (!ctx.vary || !dst.data || !zb.data || frame > zb.size) return ready::nothing;
        if (textured && !holds_texture512(tex)) return ready::nothing;
        if (accum && (!ab.data || frame > ab.size)) return ready::nothing;
        bool shared = overlap(dst, zb);
        if (textured) shared = shared || overlap(dst, tex) || overlap(zb, tex);
        if (accum) shared = shared || overlap(ab, dst) || overlap(ab, zb) || overlap(ab, tex);
        if (shared) return ready::reference;
        wide = fast_simd() == simd_level::avx2;
        ds = {words(dst), reinterpret_cast<int32_t*>(zb.data), words(tex), words(ab), ctx.vary[PLEXO_VARY_COLOR],
              ctx.vary[PLEXO_VARY_DITHER], dst.size / 4};
        pixels = std::min(dst.size, zb.size) / 4;
        room = std::min(dst.size + dst.guard_after, zb.size + zb.guard_after) / 4;
        if (accum) {
            pixels = std::min(pixels, ab.size / 4);
            room = std::min(room, (ab.size + ab.guard_after) / 4);
        }
        return ready::go;
    }

    void span(const plexo_span& sp) {
        if (sp.first < 0 || static_cast<int64_t>(sp.first) + sp.count > pixels) return;
        if constexpr (dithered) {
            if (wide && end_of_eights(sp) <= room) {
                const int32_t n = reach(sp);  // the dither word moves on only where a pixel passes
                if (n > 0) wide_dithered(sp, n, lanes_exact<depth_pixels<K>>(&sp));
                return;
            }
            depth_pixels<K> w{ds, sp.first, false};
            walk_lanes(w, &sp, end_of_fours(sp) <= room);
            ds.dither = w.ds.dither;
        } else {
            depth_pixels<K> w{ds, sp.first, wide};
            // The next span's words while this one is drawn, for the spans of a chained group
            // (a unit or exact span's rows are sequential enough for the hardware's prefetch).
            if (ahead.holds(&sp) && &sp + 1 < ahead.end && runs((&sp)[1])) {
                prefetch_span(ds.depth, (&sp)[1]);
                prefetch_span(ds.colour, (&sp)[1]);
            }
            walk_chained(w, ahead, sp, room - sp.first, [this](const plexo_span& q) { return runs(q); });
        }
    }

    // The first n pixels of sp through the AVX2 kernel of "shaderkristal" or "shaderrumput"
    // (with room for whole groups of eight); exact: its lanes are exact progressions.
    void wide_dithered(const plexo_span& sp, int32_t n, bool exact) {
        if constexpr (K == depth_kind::kristal)
            avx2::kristal_span(ds.colour + sp.first, ds.depth + sp.first, ds.acc + sp.first, ds.tex, sp.start, sp.step,
                               n, exact, ds.dither);
        else
            avx2::rumput_span(ds.colour, ds.pixels, ds.depth, ds.tex, sp.first, sp.start, sp.step, n, exact,
                              ds.dither);
    }

    // Whether span() draws q (for chains_ahead's look-ahead).
    bool runs(const plexo_span& q) const {
        return q.first >= 0 && static_cast<int64_t>(q.first) + q.count <= pixels;
    }
    chains_ahead<depth_pixels<K>> ahead;

    // At the AVX2 level two spans after one another that would take walk_running go
    // through the AVX2 kernel together (paired_runs, avx2::depth_running) where no word of
    // one is a word of the other (the rows of a polygon), their two chains of sums side by
    // side.
    // The dither word of "shaderrumput" and "shaderkristal" runs through the pixels in
    // order, so theirs are drawn one after another (dithered_runs); "shaderflat" (z alone)
    // goes to its group kernel (flat_groups), faster than either (measured).
    void spans(const plexo_span* sp, int32_t count) {
        if (!wide) {
            for (int32_t i = 0; i < count; ++i) span(sp[i]);
            return;
        }
        if constexpr (!textured) return flat_groups(sp, count);
        else if constexpr (dithered) return dithered_runs(sp, count);
        else return paired_runs(sp, count);
    }
    // "shadernormal" and "shaderlaut" at the AVX2 level: the pairs are collected and drawn
    // up to pairs_most in one call, in the batch's order; a span drawn alone (span()) waits
    // for the pairs before it.
    static constexpr int pairs_most = 16;
    void paired_runs(const plexo_span* sp, int32_t count) {
        // The pixels of sp[j] to walk (reach) where it pairs, else -1.
        auto paired = [&](int32_t j) { return j < count && pairs(sp[j]) ? reach(sp[j]) : -1; };
        avx2::span_pair list[pairs_most];
        int listed = 0;
        auto flush = [&] {
            if (listed) avx2::depth_running(wide_depth_op<K>, ds.colour, ds.depth, ds.tex, ds.flat, sp, list, listed);
            listed = 0;
        };
        int32_t next = paired(0);
        for (int32_t i = 0; i < count;) {
            const int32_t a = next;  // sp[i]'s
            next = paired(i + 1);
            if (a == 0) {  // no pixel of sp[i] passes
                ++i;
                continue;
            }
            if (a > 0 && next >= 0 && apart(sp[i], sp[i + 1])) {
                // sp[i + 1] drawn too, or nothing of it passes (next 0)
                list[listed++] = avx2::span_pair{i, a, next};
                if (listed == pairs_most) flush();
                i += 2;
                next = paired(i);
                continue;
            }
            flush();
            span(sp[i++]);
        }
        flush();
    }
    // "shaderkristal" and "shaderrumput" at the AVX2 level: the spans that span() would hand
    // to avx2::kristal_span or avx2::rumput_span as running sums are collected, in the
    // batch's order, and drawn up to sixteen in one call, which saves the per-span call and
    // its set-up (measured: instructions 6% and 9% fewer). An exact span, and one without
    // room for whole groups of eight (span()), is drawn alone after the ones collected
    // before it, so that the dither word passes from pixel to pixel in the batch's order.
    void dithered_runs(const plexo_span* sp, int32_t count) {
        avx2::chained_spans g;
        g.m = 0;
        auto flush = [&] {
            if (g.m == 0) return;
            if constexpr (K == depth_kind::kristal)
                avx2::kristal_spans(ds.colour, ds.depth, ds.acc, ds.tex, g, ds.dither);
            else
                avx2::rumput_spans(ds.colour, ds.pixels, ds.depth, ds.tex, g, ds.dither);
            g.m = 0;
        };
        for (int32_t i = 0; i < count; ++i) {
            const plexo_span& q = sp[i];
            if (!runs(q)) continue;
            if (end_of_eights(q) > room) {
                flush();
                span(q);
                continue;
            }
            const int32_t n = reach(q);
            if (n == 0) continue;
            if (lanes_exact<depth_pixels<K>>(&q)) {
                flush();
                wide_dithered(q, n, true);
                continue;
            }
            g.first[g.m] = q.first;
            g.count[g.m] = n;
            g.start[g.m] = q.start;
            g.step[g.m] = q.step;
            if (++g.m == avx2::chained_most) flush();
        }
        flush();
    }
    // "shaderflat" at the AVX2 level: the batch's runs of spans inside the buffers, with room
    // for whole groups of eight, go to the group kernel sixteen at a time, their depths made
    // into rows together (chain_rows, one vector of eight spans or two); every other span
    // through span().
    void flat_groups(const plexo_span* sp, int32_t count) {
        constexpr int most = 2 * chain_spans;
        static_assert(most <= avx2::chained_most && sizeof(ahead.rows) >= sizeof(float) * most * chain_stride);
        avx2::chained_spans g;
        alignas(32) float z[most], dz[most];
        for (int32_t i = 0; i < count;) {
            int m = 0;
            int32_t len = 0;
            for (; m < most && i + m < count; ++m) {
                const plexo_span& q = sp[i + m];
                if (q.count > chain_capacity || !runs(q) || end_of_eights(q) > room) break;
                z[m] = q.start[0];
                dz[m] = q.step[0];
                g.first[m] = q.first;
                g.count[m] = q.count;
                len = std::max(len, q.count);
            }
            if (m < 2) {
                span(sp[i++]);
                continue;
            }
            const int vectors = m > chain_spans ? 2 : 1;
            for (int j = m; j < vectors * chain_spans; ++j) z[j] = dz[j] = 0.0f;  // absent spans: a zero chain
            // The group kernel fetches each next span's words while it draws one; the first
            // span's are fetched here, while the rows are made (measured 3% faster).
            prefetch_span(ds.depth, sp[i]);
            prefetch_span(ds.colour, sp[i]);
            float* rows = ahead.own_rows();
            avx2::chain_rows(z, dz, vectors, (len + 7) & ~7, rows, chain_stride);
            g.m = m;
            avx2::flat_spans(ds.colour, ds.depth, ds.flat, g, rows, chain_stride);
            i += m;
        }
    }
    // The pixels of q (at the AVX2 level, with room for whole groups of eight) up to its
    // last that passes the depth test, where its depth does not change along it (as in every
    // draw_poly from a script): a span none of whose pixels pass is not walked at all, and
    // the running sums of u and v stop at the last pixel that reads them. Else all of q's
    // pixels. (A depth that changes would need its own running sum first, or, for an exact
    // progression, a test that costs more per span than it saves: measured.) Found before the
    // span ahead of q is drawn, it holds after: a drawn pixel only ever lowers the depth.
    int32_t reach(const plexo_span& q) const {
        if (!zero_step(q.step[0])) return q.count;
        return avx2::depth_reach(ds.depth + q.first, q.start[0], q.count);
    }
    // Whether paired_runs() may pair q with a neighbour: inside the buffers, not held by a
    // chained group, and with room for whole groups of eight. A short exact progression
    // pairs too (its running sum is the same, and the test costs more than walk_exact saves
    // there); from exact_pair_limit pixels on walk_exact draws one faster (measured).
    static constexpr int32_t exact_pair_limit = 64;
    bool pairs(const plexo_span& q) const {
        return runs(q) && !ahead.holds(&q) && end_of_eights(q) <= room &&
               (q.count < exact_pair_limit || !lanes_exact<depth_pixels<K>>(&q));
    }
    static bool apart(const plexo_span& a, const plexo_span& b) {
        return end_of_eights(a) <= b.first || end_of_eights(b) <= a.first;
    }

    void finish(plexo_context& ctx) {
        if constexpr (dithered) ctx.vary[PLEXO_VARY_DITHER] = ds.dither;
    }
};

// ---- [SECTION] single spans and batches ----

template <class D>
void one_span(const plexo_span* sp, plexo_context* ctx) {
    D d;
    switch (d.prepare(*ctx)) {
        case ready::nothing: return;
        case ready::reference: return D::reference(sp, ctx);
        case ready::go: break;
    }
    d.span(*sp);
    d.finish(*ctx);
}

template <class D>
__attribute__((flatten)) void span_batch(const plexo_span* sp, int32_t count, plexo_context* ctx) {
    D d;
    switch (d.prepare(*ctx)) {
        case ready::nothing: return;
        case ready::reference:
            for (int32_t i = 0; i < count; ++i) D::reference(&sp[i], ctx);
            return;
        case ready::go: break;
    }
    if constexpr (requires { d.ahead; }) d.ahead.batch(sp, count, fast_simd() == simd_level::avx2);
    if constexpr (requires { d.spans(sp, count); }) d.spans(sp, count);
    else for (int32_t i = 0; i < count; ++i) d.span(sp[i]);
    d.finish(*ctx);
}

// A draw's rects (span_rect), each as its rows' spans through span_batch: the drawer's
// rect() says before drawing whether it takes one whole.
template <class D>
__attribute__((flatten)) int32_t rect_batch(const span_rect* q, int32_t count, plexo_context* ctx) {
    D d;
    switch (d.prepare(*ctx)) {
        case ready::nothing: return count;
        case ready::reference: return 0;  // the rasteriser hands them over as spans
        case ready::go: break;
    }
    int32_t i = 0;
    while (i < count && d.rect(q[i])) ++i;
    d.finish(*ctx);
    return i;
}

using keyed_2d = keyed_drawer<op_copy, ref::copy2d>;
using keyed_2dmul = keyed_drawer<op_mul, ref::mul2d>;
using keyed_2dmulover = keyed_drawer<op_mulover, ref::mulover2d>;
using keyed_2dwindow = keyed_drawer<op_window, ref::window2d>;
using depth_normal = depth_drawer<depth_kind::normal, ref::normal>;
using depth_laut = depth_drawer<depth_kind::laut, ref::laut>;
using depth_flat = depth_drawer<depth_kind::flat, ref::flat>;
using depth_rumput = depth_drawer<depth_kind::rumput, ref::rumput>;
using depth_kristal = depth_drawer<depth_kind::kristal, ref::kristal>;

}  // namespace

// ---- [SECTION] the fast forms by name ----

// sse2::name and sse2::name_batch: one span, and a whole draw's spans, with `drawer`.
#define PLEXO_FAST_FORMS(name, drawer)                                                       \
    void sse2::name(const plexo_span* sp, plexo_context* ctx) { one_span<drawer>(sp, ctx); } \
    __attribute__((flatten)) void sse2::name##_batch(const plexo_span* sp, int32_t count,    \
                                                      plexo_context* ctx) {                  \
        span_batch<drawer>(sp, count, ctx);                                                  \
    }
PLEXO_FAST_FORMS(normal, depth_normal)
PLEXO_FAST_FORMS(laut, depth_laut)
PLEXO_FAST_FORMS(rumput, depth_rumput)
PLEXO_FAST_FORMS(font, font_drawer)
PLEXO_FAST_FORMS(prewindow, prewindow_drawer)
PLEXO_FAST_FORMS(window2d, keyed_2dwindow)
PLEXO_FAST_FORMS(mul2d, keyed_2dmul)
PLEXO_FAST_FORMS(copy2d, keyed_2d)
PLEXO_FAST_FORMS(mulover2d, keyed_2dmulover)
PLEXO_FAST_FORMS(kristal, depth_kristal)
PLEXO_FAST_FORMS(flat, depth_flat)
#undef PLEXO_FAST_FORMS

// sse2::name_rect: a draw's rects, with `drawer`.
#define PLEXO_RECT_FORM(name, drawer)                                                                   \
    __attribute__((flatten)) int32_t sse2::name##_rect(const span_rect* q, int32_t count, plexo_context* ctx) { \
        return rect_batch<drawer>(q, count, ctx);                                                      \
    }
PLEXO_RECT_FORM(font, font_drawer)
PLEXO_RECT_FORM(window2d, keyed_2dwindow)
PLEXO_RECT_FORM(mul2d, keyed_2dmul)
PLEXO_RECT_FORM(copy2d, keyed_2d)
PLEXO_RECT_FORM(mulover2d, keyed_2dmulover)
#undef PLEXO_RECT_FORM

}  // namespace plexo
