// routines_sse2.cpp
// Fast forms of the built-in span routines on the SSE2 baseline. Each span takes one of
// up to three paths, chosen once per span, never per pixel:
//  - unit: u steps by exactly one texel per pixel and v not at all (sprites drawn at their
//    texture's size): runs of consecutive texels are combined with the frame four at a time;
//  - exact: every lane the routine reads is an exact arithmetic progression over the span
//    (exact_progression), so pixels are computed independently, four at a time;
//  - running: the lanes are a running float32 sum, one vector addition per pixel, and the
//    rest (truncation, addressing, depth test, blending) four pixels at a time.
// Spans whose written buffers overlap the ones they read go to the reference form, as do
// "shaderprewindow" spans with a negative stride: only there could reordering show.
//
// [SECTION] keyed 2D routines
// [SECTION] "shaderfont"
// [SECTION] "shaderprewindow"
// [SECTION] depth-tested 3D routines
// [SECTION] the fast set
#include <algorithm>
#include "shading/routines.h"
#include "shading/span_sse2.h"

namespace plexo {

using namespace span;

namespace {

inline __m128 load_set_a(const float* lanes) { return _mm_load_ps(lanes); }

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

// A run of n consecutive texels onto n consecutive pixels.
template <class Op>
inline void keyed_run(uint32_t* d, const uint32_t* t, int32_t n) {
    const __m128i key = _mm_set1_epi32(static_cast<int>(key_colour));
    while (n && (reinterpret_cast<uintptr_t>(d) & 15)) {
        if (*t != key_colour) *d = Op::one(*t, *d);
        ++d, ++t, --n;
    }
    while (n >= 8) {
        const __m128i t0 = loadu(t), t1 = loadu(t + 4);
        const __m128i d0 = _mm_load_si128(reinterpret_cast<const __m128i*>(d));
        const __m128i d1 = _mm_load_si128(reinterpret_cast<const __m128i*>(d + 4));
        _mm_store_si128(reinterpret_cast<__m128i*>(d), select(_mm_cmpeq_epi32(t0, key), d0, Op::apply(t0, d0)));
        _mm_store_si128(reinterpret_cast<__m128i*>(d + 4), select(_mm_cmpeq_epi32(t1, key), d1, Op::apply(t1, d1)));
        d += 8, t += 8, n -= 8;
    }
    while (n >= 4) {
        const __m128i t0 = loadu(t);
        const __m128i d0 = _mm_load_si128(reinterpret_cast<const __m128i*>(d));
        _mm_store_si128(reinterpret_cast<__m128i*>(d), select(_mm_cmpeq_epi32(t0, key), d0, Op::apply(t0, d0)));
        d += 4, t += 4, n -= 4;
    }
    while (n) {
        if (*t != key_colour) *d = Op::one(*t, *d);
        ++d, ++t, --n;
    }
}

// Pixels k0 .. k1 - 1 of a span whose u and v are exact progressions.
template <class Op>
void keyed_exact(uint32_t* d, const uint32_t* t, uint32_t rows, const plexo_span* sp, int32_t k0, int32_t k1,
                 bool room) {
    const float u0 = sp->start[1], du = sp->step[1], v0 = sp->start[2], dv = sp->step[2];
    const __m128i rv = _mm_set1_epi32(static_cast<int>(rows));
    int32_t k = k0;
    for (; k + 4 <= k1; k += 4) keyed4<Op>(d + k, t, rv, progression4(u0, du, k), progression4(v0, dv, k));
    if (room && k < k1) {
        keyed4<Op>(d + k, t, rv, progression4(u0, du, k), progression4(v0, dv, k), first_lanes(k1 - k));
        return;
    }
    for (; k < k1; ++k) {
        const float kf = static_cast<float>(k);
        keyed1<Op>(d + k, t, rows, u0 + kf * du, v0 + kf * dv);
    }
}

template <class Op>
void keyed_fast(const plexo_span* sp, plexo_context* ctx, builtin_shader self) {
    const plexo_buffer& dst = ctx->buffer[PLEXO_VARY_TARGET];
    const plexo_buffer& tex = ctx->buffer[PLEXO_VARY_TEXTURE];
    const uint32_t rows = texture_rows(tex);
    if (!holds_span(dst, *sp) || rows == 0) return;
    if (overlap(dst, tex)) return reference_routines().proc[self](sp, ctx);
    uint32_t* d = words(dst) + sp->first;
    const uint32_t* t = words(tex);
    const int32_t n = sp->count;
    const float u0 = sp->start[1], du = sp->step[1], v0 = sp->start[2], dv = sp->step[2];
    const bool room = group_room(dst, sp->first, n);

    if (exact_progression(u0, du, n) && exact_progression(v0, dv, n)) {
        if (du == 1.0f && dv == 0.0f && (u0 >= 0.0f || u0 == std::floor(u0))) {
            // Unit path: texel column of pixel k is (trunc(u0) + k) mod 512 while
            // trunc(u0) + k stays inside the 16-bit clamp; the rest takes the exact path.
            const uint32_t row = row2d(trunc_i32(v0));
            if (row >= rows) return;
            const int64_t t0 = trunc_i32(u0);
            const int32_t lo = static_cast<int32_t>(std::clamp<int64_t>(-32768 - t0, 0, n));
            const int32_t hi = static_cast<int32_t>(std::clamp<int64_t>(32768 - t0, lo, n));
            keyed_exact<Op>(d, t, rows, sp, 0, lo, false);
            const uint32_t* trow = t + row * 512;
            for (int32_t k = lo; k < hi;) {
                const uint32_t col = static_cast<uint32_t>(t0 + k) & 511;
                const int32_t run = std::min<int32_t>(hi - k, static_cast<int32_t>(512 - col));
                keyed_run<Op>(d + k, trow + col, run);
                k += run;
            }
            keyed_exact<Op>(d, t, rows, sp, hi, n, room);
            return;
        }
        keyed_exact<Op>(d, t, rows, sp, 0, n, room);
        return;
    }

    // Running sum.
    __m128 acc = load_set_a(sp->start);
    const __m128 step = load_set_a(sp->step);
    const __m128i rv = _mm_set1_epi32(static_cast<int>(rows));
    int32_t k = 0;
    for (; k + 4 <= n; k += 4) {
        const quad q = run4(acc, step);
        keyed4<Op>(d + k, t, rv, lane1(q), lane2(q));
    }
    if (room && k < n) {
        const quad q = run4(acc, step);
        keyed4<Op>(d + k, t, rv, lane1(q), lane2(q), first_lanes(n - k));
        return;
    }
    alignas(16) float a[4], s[4];
    _mm_store_ps(a, acc);
    _mm_store_ps(s, step);
    for (; k < n; ++k) {
        keyed1<Op>(d + k, t, rows, a[1], a[2]);
        for (int i = 0; i < 4; ++i) a[i] += s[i];
    }
}

void fast_2d(const plexo_span* sp, plexo_context* ctx) { keyed_fast<op_copy>(sp, ctx, shader_2d); }
void fast_2dmul(const plexo_span* sp, plexo_context* ctx) { keyed_fast<op_mul>(sp, ctx, shader_2dmul); }
void fast_2dmulover(const plexo_span* sp, plexo_context* ctx) {
    keyed_fast<op_mulover>(sp, ctx, shader_2dmulover);
}
void fast_2dwindow(const plexo_span* sp, plexo_context* ctx) {
    keyed_fast<op_window>(sp, ctx, shader_2dwindow);
}

// ---- [SECTION] "shaderfont" ----

struct font_state {
    const uint8_t* atlas;
    uint32_t rows;
    uint32_t opacity;
    __m128i rows_v, opacity_v, colour16;
};

inline void font4(uint32_t* d, const font_state& f, __m128 u, __m128 v, __m128i on = _mm_set1_epi32(-1)) {
    const __m128i c = coords16(u, v);
    const __m128i col = _mm_and_si128(low16(c), _mm_set1_epi32(255));
    const __m128i row = high16(c);
    const __m128i valid = _mm_and_si128(_mm_cmplt_epi32(row, f.rows_v), on);
    const __m128i idx = _mm_and_si128(_mm_or_si128(_mm_slli_epi32(row, 8), col), valid);
    const __m128i cov = _mm_and_si128(gather4_bytes(f.atlas, idx), valid);
    // a' = (a * o) >> 8 for a >= 50, else 0; o is at most 256, so a' fits 16 bits.
    __m128i a2 = _mm_srli_epi32(_mm_mullo_epi16(cov, f.opacity_v), 8);
    a2 = _mm_and_si128(a2, _mm_cmpgt_epi32(cov, _mm_set1_epi32(49)));
    const __m128i draw = _mm_xor_si128(_mm_cmpeq_epi32(a2, _mm_setzero_si128()), _mm_set1_epi32(-1));
    if (_mm_movemask_epi8(draw) == 0) return;
    const __m128i a16 = _mm_packs_epi32(a2, a2);
    const __m128i a01 = _mm_unpacklo_epi16(a16, a16);
    const __m128i w_lo = _mm_unpacklo_epi32(a01, a01), w_hi = _mm_unpackhi_epi32(a01, a01);
    const __m128i k255 = _mm_set1_epi16(255);
    const __m128i z = _mm_setzero_si128();
    const __m128i dst = loadu(d);
    const __m128i dl = _mm_unpacklo_epi8(dst, z), dh = _mm_unpackhi_epi8(dst, z);
    const __m128i lo = _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(dl, _mm_sub_epi16(k255, w_lo)), 8),
                                     _mm_srli_epi16(_mm_mullo_epi16(f.colour16, w_lo), 8));
    const __m128i hi = _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(dh, _mm_sub_epi16(k255, w_hi)), 8),
                                     _mm_srli_epi16(_mm_mullo_epi16(f.colour16, w_hi), 8));
    storeu(d, select(draw, _mm_packus_epi16(lo, hi), dst));
}

inline void font1(uint32_t* d, const font_state& f, uint32_t colour, float u, float v) {
    const uint32_t row = row2d(trunc_i32(v));
    if (row >= f.rows) return;
    const uint32_t a = f.atlas[row * 256 + column_font(trunc_i32(u))];
    if (a < 50) return;
    const uint32_t a2 = (a * f.opacity) >> 8;
    if (a2) *d = blend_font(colour, *d, a2);
}

void fast_font(const plexo_span* sp, plexo_context* ctx) {
    const plexo_buffer& dst = ctx->buffer[PLEXO_VARY_TARGET];
    const plexo_buffer& atlas = ctx->buffer[PLEXO_VARY_TEXTURE];
    font_state f;
    f.rows = atlas_rows(atlas);
    if (!ctx->vary || !holds_span(dst, *sp) || f.rows == 0) return;
    if (overlap(dst, atlas)) return reference_routines().proc[shader_font](sp, ctx);
    f.opacity = font_opacity(ctx->vary[PLEXO_VARY_OPACITY]);
    if (f.opacity == 0) return;  // a' is 0 everywhere: nothing is written
    const uint32_t colour = ctx->vary[PLEXO_VARY_COLOR];
    f.atlas = atlas.data;
    f.rows_v = _mm_set1_epi32(static_cast<int>(f.rows));
    f.opacity_v = _mm_set1_epi32(static_cast<int>(f.opacity));
    f.colour16 = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(colour)), _mm_setzero_si128());
    uint32_t* d = words(dst) + sp->first;
    const int32_t n = sp->count;
    const float u0 = sp->start[1], du = sp->step[1], v0 = sp->start[2], dv = sp->step[2];
    const bool room = group_room(dst, sp->first, n);
    int32_t k = 0;
    if (exact_progression(u0, du, n) && exact_progression(v0, dv, n)) {
        for (; k + 4 <= n; k += 4) font4(d + k, f, progression4(u0, du, k), progression4(v0, dv, k));
        if (room && k < n) {
            font4(d + k, f, progression4(u0, du, k), progression4(v0, dv, k), first_lanes(n - k));
            return;
        }
        for (; k < n; ++k) {
            const float kf = static_cast<float>(k);
            font1(d + k, f, colour, u0 + kf * du, v0 + kf * dv);
        }
        return;
    }
    __m128 acc = load_set_a(sp->start);
    const __m128 step = load_set_a(sp->step);
    for (; k + 4 <= n; k += 4) {
        const quad q = run4(acc, step);
        font4(d + k, f, lane1(q), lane2(q));
    }
    if (room && k < n) {
        const quad q = run4(acc, step);
        font4(d + k, f, lane1(q), lane2(q), first_lanes(n - k));
        return;
    }
    alignas(16) float a[4], s[4];
    _mm_store_ps(a, acc);
    _mm_store_ps(s, step);
    for (; k < n; ++k) {
        font1(d + k, f, colour, a[1], a[2]);
        for (int i = 0; i < 4; ++i) a[i] += s[i];
    }
}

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

void fast_prewindow(const plexo_span* sp, plexo_context* ctx) {
    const plexo_buffer& dst = ctx->buffer[PLEXO_VARY_TARGET];
    if (!ctx->vary || !holds_span(dst, *sp)) return;
    const int64_t s = static_cast<int32_t>(ctx->vary[PLEXO_VARY_STRIDE]);
    if (!prewindow_reads_inside(dst, *sp, s)) return;
    // With s >= 0 every sample lies at or after its own pixel, so reading four pixels'
    // samples before writing them sees what the pixel-by-pixel order sees.
    if (s < 0) return reference_routines().proc[shader_prewindow](sp, ctx);
    uint32_t* P = words(dst);
    const int64_t first = sp->first, n = sp->count;
    int64_t k = 0;
    for (; k + 4 <= n; k += 4) {
        const uint32_t* p = P + first + k;
        const __m128i w[7] = {loadu(p),         loadu(p + 1),     loadu(p + s),        loadu(p + s + 1),
                              loadu(p + 2),     loadu(p + 2 * s), loadu(p + 2 * s + 2)};
        const __m128i lo = pre_half(
            [](__m128i a, __m128i b) { return _mm_unpacklo_epi8(a, b); }, w);
        const __m128i hi = pre_half(
            [](__m128i a, __m128i b) { return _mm_unpackhi_epi8(a, b); }, w);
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

// ---- [SECTION] depth-tested 3D routines ----

enum class depth_kind { normal, laut, flat, rumput, kristal };

// The dither bits of the passing pixels of one group of four: the j-th passing pixel takes
// bit 31 - j of the dither word. Indexed by (pass mask << 4) | top four bits of the word.
struct kristal_bits {
    alignas(16) int32_t lane[256][4];
    kristal_bits() {
        for (int m = 0; m < 16; ++m)
            for (int top = 0; top < 16; ++top) {
                int rank = 0;
                for (int j = 0; j < 4; ++j) {
                    int b = 0;
                    if (m & (1 << j)) b = (top >> (3 - rank++)) & 1;
                    lane[(m << 4) | top][j] = b;
                }
            }
    }
};
const kristal_bits kristal_table;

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
                if (ds.dither & 1) {
                    for (int64_t q : {int64_t(p) - 320, int64_t(p) - 640, int64_t(p) - 1, int64_t(p) + 1})
                        if (q >= 0 && q < ds.pixels) ds.colour[q] = t;
                }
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
                if (ds.dither & 1) {
                    for (int64_t e : {int64_t(q) - 320, int64_t(q) - 640, int64_t(q) - 1, int64_t(q) + 1})
                        if (e >= 0 && e < ds.pixels) ds.colour[e] = t;
                }
            }
            return;
        } else {
            if constexpr (K == depth_kind::kristal) {
                const __m128i bits = _mm_load_si128(
                    reinterpret_cast<const __m128i*>(kristal_table.lane[(mask << 4) | (ds.dither >> 28)]));
                col = _mm_and_si128(_mm_add_epi32(col, _mm_add_epi32(bits, _mm_set1_epi32(1))), _mm_set1_epi32(511));
                const int r = std::popcount(static_cast<unsigned>(mask));
                ds.dither = (ds.dither << r) | (ds.dither >> ((32 - r) & 31));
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

template <depth_kind K>
void depth_fast(const plexo_span* sp, plexo_context* ctx, builtin_shader self) {
    constexpr bool textured = K != depth_kind::flat;
    constexpr bool accum = K == depth_kind::kristal;
    const plexo_buffer& dst = ctx->buffer[PLEXO_VARY_TARGET];
    const plexo_buffer& zb = ctx->buffer[PLEXO_VARY_ZBUFFER];
    const plexo_buffer& tex = ctx->buffer[PLEXO_VARY_TEXTURE];
    const plexo_buffer& ab = ctx->buffer[PLEXO_VARY_ACCUM];
    if (!ctx->vary || !holds_span(dst, *sp) || !holds_frame(zb, *ctx, *sp)) return;
    if (textured && !holds_texture512(tex)) return;
    if (accum && !holds_frame(ab, *ctx, *sp)) return;
    bool shared = overlap(dst, zb);
    if (textured) shared = shared || overlap(dst, tex) || overlap(zb, tex);
    if (accum) shared = shared || overlap(ab, dst) || overlap(ab, zb) || overlap(ab, tex);
    if (shared) return reference_routines().proc[self](sp, ctx);

    depth_span<K> ds{words(dst), reinterpret_cast<int32_t*>(zb.data), words(tex), words(ab),
                     ctx->vary[PLEXO_VARY_COLOR], ctx->vary[PLEXO_VARY_DITHER], dst.size / 4};
    const int32_t first = sp->first, n = sp->count;
    const bool room = group_room(dst, first, n) && group_room(zb, first, n) && (!accum || group_room(ab, first, n));
    int32_t k = 0;
    // z of pixel k is lane 0 at k; u and v are lanes 2 and 3 after the step, at k + 1.
    if (exact_progression(sp->start[0], sp->step[0], n + 1) &&
        (!textured || (exact_progression(sp->start[2], sp->step[2], n + 1) &&
                       exact_progression(sp->start[3], sp->step[3], n + 1)))) {
        const float z0 = sp->start[0], dz = sp->step[0];
        const float u0 = sp->start[2], du = sp->step[2], v0 = sp->start[3], dv = sp->step[3];
        for (; k + 4 <= n; k += 4)
            depth4<K>(ds, first + k, progression4(z0, dz, k), progression4(u0, du, k + 1),
                      progression4(v0, dv, k + 1));
        if (room && k < n) {
            depth4<K>(ds, first + k, progression4(z0, dz, k), progression4(u0, du, k + 1),
                      progression4(v0, dv, k + 1), first_lanes(n - k));
            k = n;
        }
        for (; k < n; ++k) {
            const float kf = static_cast<float>(k), kf1 = static_cast<float>(k + 1);
            depth1<K>(ds, first + k, trunc_i32(z0 + kf * dz), u0 + kf1 * du, v0 + kf1 * dv);
        }
    } else {
        __m128 acc = load_set_a(sp->start);
        const __m128 step = load_set_a(sp->step);
        for (; k + 4 <= n; k += 4) {
            const quad q = run4(acc, step);
            const __m128 z = lane0(q);
            const quad next{{q.a[1], q.a[2], q.a[3], acc}};
            depth4<K>(ds, first + k, z, lane2(next), lane3(next));
        }
        if (room && k < n) {
            const quad q = run4(acc, step);
            const quad next{{q.a[1], q.a[2], q.a[3], acc}};
            depth4<K>(ds, first + k, lane0(q), lane2(next), lane3(next), first_lanes(n - k));
            k = n;
        }
        alignas(16) float a[4], s[4];
        _mm_store_ps(a, acc);
        _mm_store_ps(s, step);
        for (; k < n; ++k) {
            const int32_t z = trunc_i32(a[0]);
            for (int i = 0; i < 4; ++i) a[i] += s[i];
            depth1<K>(ds, first + k, z, a[2], a[3]);
        }
    }
    if constexpr (K == depth_kind::rumput || K == depth_kind::kristal) ctx->vary[PLEXO_VARY_DITHER] = ds.dither;
}

void fast_normal(const plexo_span* sp, plexo_context* ctx) { depth_fast<depth_kind::normal>(sp, ctx, shader_normal); }
void fast_laut(const plexo_span* sp, plexo_context* ctx) { depth_fast<depth_kind::laut>(sp, ctx, shader_laut); }
void fast_flat(const plexo_span* sp, plexo_context* ctx) { depth_fast<depth_kind::flat>(sp, ctx, shader_flat); }
void fast_rumput(const plexo_span* sp, plexo_context* ctx) { depth_fast<depth_kind::rumput>(sp, ctx, shader_rumput); }
void fast_kristal(const plexo_span* sp, plexo_context* ctx) {
    depth_fast<depth_kind::kristal>(sp, ctx, shader_kristal);
}

routine_set make_fast_set() {
    const routine_set& ref = reference_routines();
    routine_set set = {{fast_normal, fast_laut, fast_rumput, ref.proc[shader_reflect], ref.proc[shader_fog],
                        fast_font, fast_prewindow, fast_2dwindow, fast_2dmul, fast_2d, fast_2dmulover,
                        ref.proc[shader_hutan], fast_kristal, fast_flat}};
    return set;
}

}  // namespace

// ---- [SECTION] the fast set ----

const routine_set& fast_routines() {
    static const routine_set set = make_fast_set();
    return set;
}

}  // namespace plexo
