// routines_avx2.cpp
// AVX2 kernels of the fast span routines (see routines_avx2.h): the SSE2
// forms' results, eight pixels at a time (a product shifted right by 8 may be taken as the
// high half of the product with one factor shifted left by 8: the same bits). The 256-bit
// unpacks and packs work within each 128-bit half, so every byte meets the same partner
// as in the SSE2 forms.
//
// !!! Compiled with -mavx2: everything here except the entry points stays in the
// anonymous namespace, and nothing from the shared headers is used, so that no inline
// function compiled for AVX2 can stand in for another file's copy. !!!
#include "shading/routines_avx2.h"
#include "shading/dither_bits.h"

#include <immintrin.h>
#include <bit>
#include <algorithm>
#include <type_traits>
#include <utility>

namespace plexo::avx2 {

namespace {

constexpr uint32_t key = 0x00FF00FFu;  // the 2D colour key (span_math.h's key_colour)
constexpr uint32_t coverage_min = 50;  // "shaderfont" draws coverage from here on

inline __m256i load8(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
inline void store8(void* p, __m256i v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }
inline __m128i load4(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
// Lanes 0 .. m - 1 on (all for m of eight or more).
inline __m256i lanes_before(int32_t m) {
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(m), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
}
// n pixels eight at a time, in order: f(std::true_type{}, k, all lanes) for each whole
// group, then f(std::false_type{}, k, lanes_before(n - k)) for a last one of fewer, so that
// the kernels mask no lanes in the whole ones (the tag lets them know it when compiled).
template <class F>
inline void by_eights(int32_t n, F f) {
    int32_t k = 0;
    for (; k + 8 <= n; k += 8) f(std::true_type{}, k, _mm256_set1_epi32(-1));
    if (k < n) f(std::false_type{}, k, lanes_before(n - k));
}
// The lanes whose index (unsigned) is below limit (at least 1).
inline __m256i below8(__m256i idx, uint32_t limit) {
    const __m256i last = _mm256_set1_epi32(static_cast<int>(limit - 1));
    return _mm256_cmpeq_epi32(_mm256_min_epu32(idx, last), idx);
}

// ---- keyed routines ----

inline uint32_t byte_of(uint32_t w, int c) { return (w >> (8 * c)) & 0xFFu; }

// Per-byte formulas on eight pixels (a) and on one (one), as op_* in span_sse2.h.
template <keyed_op Op>
inline __m256i apply8(__m256i t, __m256i d) {
    if constexpr (Op == keyed_op::copy) {
        return t;
    } else if constexpr (Op == keyed_op::window) {
        const __m256i half = _mm256_and_si256(_mm256_srli_epi32(_mm256_xor_si256(t, d), 1), _mm256_set1_epi8(0x7F));
        return _mm256_add_epi8(_mm256_and_si256(t, d), half);
    } else if constexpr (Op == keyed_op::mul) {  // (t * d) >> 8 = mulhi(t << 8, d)
        const __m256i z = _mm256_setzero_si256();
        const __m256i lo = _mm256_mulhi_epu16(_mm256_unpacklo_epi8(z, t), _mm256_unpacklo_epi8(d, z));
        const __m256i hi = _mm256_mulhi_epu16(_mm256_unpackhi_epi8(z, t), _mm256_unpackhi_epi8(d, z));
        return _mm256_packus_epi16(lo, hi);
    } else {
        constexpr int shift = 6;  // mulover: at most 1016, packus saturates
        const __m256i z = _mm256_setzero_si256();
        const __m256i lo = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(t, z), _mm256_unpacklo_epi8(d, z)), shift);
        const __m256i hi = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(t, z), _mm256_unpackhi_epi8(d, z)), shift);
        return _mm256_packus_epi16(lo, hi);
    }
}

template <keyed_op Op>
inline uint32_t apply1(uint32_t t, uint32_t d) {
    if constexpr (Op == keyed_op::copy) {
        return t;
    } else {
        uint32_t r = 0;
        for (int c = 0; c < 4; ++c) {
            const uint32_t tc = byte_of(t, c), dc = byte_of(d, c);
            uint32_t v = Op == keyed_op::window ? (tc + dc) >> 1 : (tc * dc) >> (Op == keyed_op::mul ? 8 : 6);
            r |= (v > 255 ? 255 : v) << (8 * c);
        }
        return r;
    }
}

// Eight consecutive texels onto eight consecutive pixels; pixels whose texel is the key,
// and lanes set in `off`, keep their value.
template <keyed_op Op, bool Tail>
inline void keyed8(uint32_t* d, const uint32_t* t, __m256i keyv, __m256i off) {
    const __m256i tv = load8(t);
    __m256i keep = _mm256_cmpeq_epi32(tv, keyv);
    if constexpr (Tail) keep = _mm256_or_si256(keep, off);
    if constexpr (Op == keyed_op::copy) {
        store8(d, _mm256_blendv_epi8(tv, load8(d), keep));
    } else {
        const __m256i dv = load8(d);
        store8(d, _mm256_blendv_epi8(apply8<Op>(tv, dv), dv, keep));
    }
}

// The pixels of a run that its last group of eight cannot cover (it would leave an
// allocation), one at a time; kept out of run() so that its registers stay free.
template <keyed_op Op>
__attribute__((noinline)) void run_pixels(uint32_t* d, const uint32_t* t, int32_t m) {
    for (int32_t i = 0; i < m; ++i)
        if (t[i] != key) d[i] = apply1<Op>(t[i], d[i]);
}

template <keyed_op Op>
inline void run(uint32_t* d, const uint32_t* t, int32_t m, int64_t d_room, const uint32_t* t_end) {
    const __m256i keyv = _mm256_set1_epi32(static_cast<int>(key));
    int32_t i = 0;
    for (; i + 16 <= m; i += 16) {
        keyed8<Op, false>(d + i, t + i, keyv, keyv);
        keyed8<Op, false>(d + i + 8, t + i + 8, keyv, keyv);
    }
    if (i + 8 <= m) {
        keyed8<Op, false>(d + i, t + i, keyv, keyv);
        i += 8;
    }
    if (i == m) return;
    if (i + 8 <= d_room && t + i + 8 <= t_end) {
        const __m256i off = _mm256_cmpgt_epi32(_mm256_setr_epi32(1, 2, 3, 4, 5, 6, 7, 8), _mm256_set1_epi32(m - i));
        keyed8<Op, true>(d + i, t + i, keyv, off);
        return;
    }
    run_pixels<Op>(d + i, t + i, m - i);
}

}  // namespace

namespace {

// Eight texels at the given word indices: plain loads, which this family of processors
// does faster than vpgatherdd.
inline __m256i gather8(const uint32_t* base, __m256i idx) {
    const __m128i lo = _mm256_castsi256_si128(idx), hi = _mm256_extracti128_si256(idx, 1);
    const uint64_t a = static_cast<uint64_t>(_mm_cvtsi128_si64(lo)), b = static_cast<uint64_t>(_mm_extract_epi64(lo, 1));
    const uint64_t c = static_cast<uint64_t>(_mm_cvtsi128_si64(hi)), e = static_cast<uint64_t>(_mm_extract_epi64(hi, 1));
    __m128i r0 = _mm_cvtsi32_si128(static_cast<int>(base[static_cast<uint32_t>(a)]));
    r0 = _mm_insert_epi32(r0, static_cast<int>(base[a >> 32]), 1);
    r0 = _mm_insert_epi32(r0, static_cast<int>(base[static_cast<uint32_t>(b)]), 2);
    r0 = _mm_insert_epi32(r0, static_cast<int>(base[b >> 32]), 3);
    __m128i r1 = _mm_cvtsi32_si128(static_cast<int>(base[static_cast<uint32_t>(c)]));
    r1 = _mm_insert_epi32(r1, static_cast<int>(base[c >> 32]), 1);
    r1 = _mm_insert_epi32(r1, static_cast<int>(base[static_cast<uint32_t>(e)]), 2);
    r1 = _mm_insert_epi32(r1, static_cast<int>(base[e >> 32]), 3);
    return _mm256_inserti128_si256(_mm256_castsi128_si256(r0), r1, 1);
}

// Eight pixels of a keyed routine at texel coordinates u, v (keyed4 in routines_sse2.cpp:
// truncation, the 16-bit clamp by signed saturation, column mod 512, rows from `rows` on
// skipped). The packs and unpacks work within each 128-bit half, so pixel j stays in lane j.
// The element indices row * 2^Shift + column of eight texel coordinates u, v: truncation,
// the 16-bit clamp by signed saturation, column mod 2^Shift; valid: the lanes of `on` whose
// row is below `rows` (the others get index 0).
template <int Shift>
inline __m256i coord_index(__m256 u, __m256 v, __m256i rows, __m256i on, __m256i& valid) {
    const __m256i z = _mm256_setzero_si256();
    const __m256i c = _mm256_packs_epi32(_mm256_cvttps_epi32(u), _mm256_cvttps_epi32(v));
    const __m256i col = _mm256_and_si256(_mm256_unpacklo_epi16(c, z), _mm256_set1_epi32((1 << Shift) - 1));
    const __m256i row = _mm256_unpackhi_epi16(c, z);
    valid = _mm256_and_si256(_mm256_cmpgt_epi32(rows, row), on);
    return _mm256_and_si256(_mm256_or_si256(_mm256_slli_epi32(row, Shift), col), valid);
}

// The truncated u and v of lane j after the 16-bit clamp (signed saturation), side by side
// in its 32-bit lane, u in the low half; pair_index(uv) is u + 512 v of such pairs, masked
// as the caller needs, in one multiply-add (v taken as signed).
inline __m256i clamped_pairs(__m256 u, __m256 v) {
    const __m256i c = _mm256_packs_epi32(_mm256_cvttps_epi32(u), _mm256_cvttps_epi32(v));
    const __m256i side_by_side = _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15,  //
                                                  0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15);
    return _mm256_shuffle_epi8(c, side_by_side);
}
inline __m256i pair_index(__m256i uv) { return _mm256_madd_epi16(uv, _mm256_set1_epi32(512 << 16 | 1)); }

template <keyed_op Op>
inline void keyed_at8(uint32_t* d, const uint32_t* tex, __m256i rows, __m256 u, __m256 v, __m256i on) {
    __m256i valid;
    const __m256i t = gather8(tex, coord_index<9>(u, v, rows, on, valid));
    const __m256i draw = _mm256_andnot_si256(_mm256_cmpeq_epi32(t, _mm256_set1_epi32(static_cast<int>(key))), valid);
    const __m256i dv = load8(d);
    store8(d, _mm256_blendv_epi8(dv, apply8<Op>(t, dv), draw));
}

template <keyed_op Op>
int32_t keyed_at(uint32_t* d, const uint32_t* tex, uint32_t rows, const float* u, const float* v, int32_t n,
                 bool whole) {
    const __m256i r = _mm256_set1_epi32(static_cast<int>(rows));
    const int32_t end = whole ? n : n & ~7;
    for (int32_t k = 0; k < end; k += 8)
        keyed_at8<Op>(d + k, tex, r, _mm256_loadu_ps(u + k), _mm256_loadu_ps(v + k), lanes_before(end - k));
    return (end + 7) & ~7;
}

}  // namespace

namespace {

// Rows 0..7 get the columns of the 8 x 8 block p (p[i] the eight spans' values at pixel i).
inline void transpose8_store(__m256 (&p)[8], float* rows, int64_t stride, int32_t k) {
    const __m256 t0 = _mm256_unpacklo_ps(p[0], p[1]), t1 = _mm256_unpackhi_ps(p[0], p[1]);
    const __m256 t2 = _mm256_unpacklo_ps(p[2], p[3]), t3 = _mm256_unpackhi_ps(p[2], p[3]);
    const __m256 t4 = _mm256_unpacklo_ps(p[4], p[5]), t5 = _mm256_unpackhi_ps(p[4], p[5]);
    const __m256 t6 = _mm256_unpacklo_ps(p[6], p[7]), t7 = _mm256_unpackhi_ps(p[6], p[7]);
    const __m256 s0 = _mm256_shuffle_ps(t0, t2, 0x44), s1 = _mm256_shuffle_ps(t0, t2, 0xEE);
    const __m256 s2 = _mm256_shuffle_ps(t1, t3, 0x44), s3 = _mm256_shuffle_ps(t1, t3, 0xEE);
    const __m256 s4 = _mm256_shuffle_ps(t4, t6, 0x44), s5 = _mm256_shuffle_ps(t4, t6, 0xEE);
    const __m256 s6 = _mm256_shuffle_ps(t5, t7, 0x44), s7 = _mm256_shuffle_ps(t5, t7, 0xEE);
    _mm256_storeu_ps(rows + 0 * stride + k, _mm256_permute2f128_ps(s0, s4, 0x20));
    _mm256_storeu_ps(rows + 1 * stride + k, _mm256_permute2f128_ps(s1, s5, 0x20));
    _mm256_storeu_ps(rows + 2 * stride + k, _mm256_permute2f128_ps(s2, s6, 0x20));
    _mm256_storeu_ps(rows + 3 * stride + k, _mm256_permute2f128_ps(s3, s7, 0x20));
    _mm256_storeu_ps(rows + 4 * stride + k, _mm256_permute2f128_ps(s0, s4, 0x31));
    _mm256_storeu_ps(rows + 5 * stride + k, _mm256_permute2f128_ps(s1, s5, 0x31));
    _mm256_storeu_ps(rows + 6 * stride + k, _mm256_permute2f128_ps(s2, s6, 0x31));
    _mm256_storeu_ps(rows + 7 * stride + k, _mm256_permute2f128_ps(s3, s7, 0x31));
}

template <int L>
void chains(const float* x0, const float* d0, int32_t len, float* rows, int64_t stride) {
    __m256 x[L], d[L];
    for (int l = 0; l < L; ++l) {
        x[l] = _mm256_loadu_ps(x0 + 8 * l);
        d[l] = _mm256_loadu_ps(d0 + 8 * l);
    }
    for (int32_t k = 0; k < len; k += 8)
        for (int l = 0; l < L; ++l) {
            __m256 p[8];
            p[0] = x[l];
            for (int i = 1; i < 8; ++i) p[i] = _mm256_add_ps(p[i - 1], d[l]);
            x[l] = _mm256_add_ps(p[7], d[l]);
            transpose8_store(p, rows + 8 * l * stride, stride, k);
        }
}

}  // namespace

void chain_rows(const float* x, const float* d, int lanes, int32_t len, float* rows, int64_t stride) {
    switch (lanes) {
        case 1: return chains<1>(x, d, len, rows, stride);
        case 2: return chains<2>(x, d, len, rows, stride);
        default: return chains<3>(x, d, len, rows, stride);
    }
}

namespace {

// (d + 2t) >> 2 per byte (op_laut in span_sse2.h).
inline __m256i laut8(__m256i t, __m256i d) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i tl = _mm256_unpacklo_epi8(t, zero), th = _mm256_unpackhi_epi8(t, zero);
    const __m256i lo = _mm256_srli_epi16(_mm256_add_epi16(_mm256_unpacklo_epi8(d, zero), _mm256_add_epi16(tl, tl)), 2);
    const __m256i hi = _mm256_srli_epi16(_mm256_add_epi16(_mm256_unpackhi_epi8(d, zero), _mm256_add_epi16(th, th)), 2);
    return _mm256_packus_epi16(lo, hi);
}

// The word indices (floor(v / 16) mod 512) * 512 + floor(u / 16) mod 512 of eight texel
// coordinates in sixteenths after the 16-bit clamp (texel16 in span_math.h): both halves
// of the pairs masked to 16 * (0..511), so every factor of the multiply-add is positive.
// With `shift16`, each lane's column moves on by shift16 / 16 modulo 512: the sum in 16
// bits wraps modulo 4096 columns, a multiple of 512, and the low four bits it does not
// reach are masked off after it.
inline __m256i texel16_word(__m256 u, __m256 v) {
    const __m256i sixteenths = _mm256_set1_epi16(0x1FF0);
    return _mm256_srli_epi32(pair_index(_mm256_and_si256(clamped_pairs(u, v), sixteenths)), 4);
}
inline __m256i texel16_word(__m256 u, __m256 v, __m256i shift16) {
    const __m256i sixteenths = _mm256_set1_epi16(0x1FF0);
    return _mm256_srli_epi32(pair_index(_mm256_and_si256(_mm256_add_epi16(clamped_pairs(u, v), shift16), sixteenths)), 4);
}

// The lanes of `on` (each all set or all clear) from a, the others from b, as one
// vblendvps: vpblendvb would need its mask's every byte set, which the compiler makes sure
// of with one more instruction.
inline __m256i pick8(__m256i b, __m256i a, __m256i on) {
    return _mm256_castps_si256(
        _mm256_blendv_ps(_mm256_castsi256_ps(b), _mm256_castsi256_ps(a), _mm256_castsi256_ps(on)));
}

// Eight pixels of a depth-tested routine from depth values z and texel coordinates u, v in
// sixteenths (depth4 in routines_sse2.cpp): the pixels whose depth is below the buffer's
// take the new depth and the texel (or the flat colour, or the texel blended 2:1 over the
// pixel), the rest keep theirs.
template <depth_op Op>
inline void depth_at8(uint32_t* colour, int32_t* depth, const uint32_t* tex, __m256i flat, __m256 zf, __m256 u,
                      __m256 v, __m256i on) {
    const __m256i z = _mm256_cvttps_epi32(zf);
    const __m256i dz = load8(depth);
    const __m256i pass = _mm256_and_si256(_mm256_cmpgt_epi32(dz, z), on);
    // The pass mask tested as a word (vmovmskps, then a test that fuses with its branch):
    // measured 1-2% faster than vptest. "shaderflat" does not branch: that is cheaper than
    // a missed branch.
    if (Op != depth_op::flat && _mm256_movemask_ps(_mm256_castsi256_ps(pass)) == 0) return;
    store8(depth, pick8(dz, z, pass));
    const __m256i dc = load8(colour);
    if constexpr (Op == depth_op::flat) {
        store8(colour, pick8(dc, flat, pass));
    } else {
        const __m256i t = gather8(tex, texel16_word(u, v));
        if constexpr (Op == depth_op::laut) {
            store8(colour, pick8(dc, laut8(t, dc), pass));
        } else {
            store8(colour, pick8(dc, t, pass));
        }
    }
}

template <depth_op Op>
int32_t depth_at(uint32_t* colour, int32_t* depth, const uint32_t* tex, uint32_t flat, const float* z, const float* u,
                 const float* v, int32_t n, bool whole) {
    const __m256i f = _mm256_set1_epi32(static_cast<int>(flat));
    const int32_t end = whole ? n : n & ~7;
    by_eights(end, [&](auto, int32_t k, __m256i on) {
        const __m256 zk = _mm256_loadu_ps(z + k);
        if constexpr (Op == depth_op::flat) depth_at8<Op>(colour + k, depth + k, tex, f, zk, zk, zk, on);
        else depth_at8<Op>(colour + k, depth + k, tex, f, zk, _mm256_loadu_ps(u + k), _mm256_loadu_ps(v + k), on);
    });
    return (end + 7) & ~7;
}

}  // namespace

namespace {

// A span's running sum, pixel after pixel, in both halves of one vector, the high half
// four pixels ahead of the low one (each half is the span's own chain of additions), taken
// apart eight pixels at a time: z from pixels k .. k + 7, u and v from k + 1 .. k + 8.
struct running8 {
    __m256 a, s2;
    running8(const float* start, const float* step) {
        const __m128 s = _mm_loadu_ps(step);
        __m128 ahead = _mm_loadu_ps(start);
        for (int i = 0; i < 4; ++i) ahead = _mm_add_ps(ahead, s);
        a = _mm256_setr_m128(_mm_loadu_ps(start), ahead);
        s2 = _mm256_setr_m128(s, s);
    }
    void next(__m256& z, __m256& u, __m256& v) {
        __m256 q[5];  // q[i]: pixel k + i in the low half, k + i + 4 in the high one
        q[0] = a;
        for (int i = 1; i < 5; ++i) q[i] = _mm256_add_ps(q[i - 1], s2);
        a = q[4];
        for (int i = 0; i < 4; ++i) a = _mm256_add_ps(a, s2);  // pixels k + 8 and k + 12
        z = _mm256_shuffle_ps(_mm256_unpacklo_ps(q[0], q[1]), _mm256_unpacklo_ps(q[2], q[3]), 0x44);
        const __m256 uv0 = _mm256_unpackhi_ps(q[1], q[2]), uv1 = _mm256_unpackhi_ps(q[3], q[4]);
        u = _mm256_shuffle_ps(uv0, uv1, 0x44);
        v = _mm256_shuffle_ps(uv0, uv1, 0xEE);
    }
};

// One pair (span_pair), inlined into the loop over a call's pairs (pairs_of).
template <depth_op Op>
__attribute__((always_inline)) inline void depth_pair(uint32_t* colour, int32_t* depth, const uint32_t* tex, __m256i f,
                                                      const plexo_span& sa, int32_t na, const plexo_span& sb,
                                                      int32_t nb) {
    const int b = nb > 0;  // with one span, the second walk repeats the first's
    const plexo_span& s1 = b ? sb : sa;
    running8 r[2] = {running8(sa.start, sa.step), running8(s1.start, s1.step)};
    // The spans' words and counts held here: read through the spans, they would be read
    // again after every store (which could, as far as the compiler knows, have changed them).
    uint32_t* const c[2] = {colour + sa.first, colour + s1.first};
    int32_t* const d[2] = {depth + sa.first, depth + s1.first};
    const int32_t count[2] = {na, b ? nb : na};
    const int32_t n = std::max(count[0], count[1]);
    // First the groups of eight that are whole in both spans, with no lanes to mask.
    const __m256i all = _mm256_set1_epi32(-1);
    const int32_t whole = std::min(count[0], count[1]) & ~7;
    int32_t k = 0;
    for (; k < whole; k += 8) {
        __m256 z[2], u[2], v[2];
        r[0].next(z[0], u[0], v[0]);
        r[1].next(z[1], u[1], v[1]);
        depth_at8<Op>(c[0] + k, d[0] + k, tex, f, z[0], u[0], v[0], all);
        if (b) depth_at8<Op>(c[1] + k, d[1] + k, tex, f, z[1], u[1], v[1], all);
    }
    for (; k < n; k += 8) {
        __m256 z[2], u[2], v[2];
        r[0].next(z[0], u[0], v[0]);
        r[1].next(z[1], u[1], v[1]);
        for (int j = 0; j <= b; ++j)
            if (k < count[j])
                depth_at8<Op>(c[j] + k, d[j] + k, tex, f, z[j], u[j], v[j], lanes_before(count[j] - k));
    }
}

template <depth_op Op>
void pairs_of(uint32_t* colour, int32_t* depth, const uint32_t* tex, uint32_t flat, const plexo_span* sp,
              const span_pair* p, int n) {
    const __m256i f = _mm256_set1_epi32(static_cast<int>(flat));
    for (int j = 0; j < n; ++j) depth_pair<Op>(colour, depth, tex, f, sp[p[j].i], p[j].na, sp[p[j].i + 1], p[j].nb);
}

}  // namespace

void depth_running(depth_op op, uint32_t* colour, int32_t* depth, const uint32_t* tex, uint32_t flat,
                   const plexo_span* sp, const span_pair* pairs, int n) {
    switch (op) {
        case depth_op::normal: return pairs_of<depth_op::normal>(colour, depth, tex, flat, sp, pairs, n);
        case depth_op::laut: return pairs_of<depth_op::laut>(colour, depth, tex, flat, sp, pairs, n);
        case depth_op::flat: break;  // "shaderflat" draws its spans in groups (flat_spans), never in pairs
    }
}

namespace {

// The dither bits that the passing lanes of `mask` take (dither_bits.h), as -1 where the
// bit is set (lanes that do not pass get some bit: the caller masks them); the word as
// they leave it, rotated once for each of them.
inline __m256i dither_bits8(int mask, uint32_t& dither) {
    const __m256i rank = _mm256_cvtepu8_epi32(
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(span::dither_rank_table.rank[mask])));
    const __m256i bits = _mm256_srai_epi32(_mm256_sllv_epi32(_mm256_set1_epi32(static_cast<int>(dither)), rank), 31);
    dither = std::rotl(dither, span::dither_rank_table.passing[mask]);
    return bits;
}

// Eight pixels of "shaderkristal" (depth4 in routines_sse2.cpp, eight lanes): the passing
// pixels take the dither bits in turn (dither_bits.h), their column shifted by one plus
// the bit; depth, colour and accumulation are written where they pass.
inline void kristal8(uint32_t* colour, int32_t* depth, uint32_t* acc, const uint32_t* tex, __m256 zf, __m256 u,
                     __m256 v, __m256i on, uint32_t& dither) {
    const __m256i z = _mm256_cvttps_epi32(zf);
    const __m256i dz = load8(depth);
    const __m256i pass = _mm256_and_si256(_mm256_cmpgt_epi32(dz, z), on);
    const int mask = _mm256_movemask_ps(_mm256_castsi256_ps(pass));
    if (mask == 0) return;
    const __m256i bits = dither_bits8(mask, dither);  // lanes that do not pass read a texel they do not write
    // The column one on, or two where the bit is set: 16 - 16 * bits sixteenths.
    const __m256i shift16 = _mm256_sub_epi32(_mm256_set1_epi32(16), _mm256_slli_epi32(bits, 4));
    const __m256i t = gather8(tex, texel16_word(u, v, shift16));
    store8(depth, pick8(dz, z, pass));
    store8(colour, pick8(load8(colour), t, pass));
    const __m256i green = _mm256_and_si256(_mm256_srli_epi32(t, 4), _mm256_set1_epi32(0xFF0));  // 16 * green byte
    store8(acc, _mm256_add_epi32(load8(acc), _mm256_and_si256(pass, green)));
}

}  // namespace


namespace {

// "shaderrumput"'s state between groups of eight: a texel spilled onto the next group's
// first pixel (its left neighbour's), not yet written, kept in lane 0 of two vectors (the
// group's spills and texels moved up one lane, as the next group's blends take them).
struct rumput_state {
    uint32_t* colour;  // the colour buffer, `pixels` words
    int64_t pixels;
    uint32_t dither;
    __m256i carry = _mm256_setzero_si256();  // lane 0 all set: a texel is carried
    __m256i carry_texel = _mm256_setzero_si256();
    uint32_t texel() const { return static_cast<uint32_t>(_mm256_cvtsi256_si32(carry_texel)); }
};
inline bool lane0_set(__m256i v) { return _mm256_movemask_ps(_mm256_castsi256_ps(v)) & 1; }

// Eight pixels p .. p + 7 of "shaderrumput" (depth1 in routines_sse2.cpp, in the pixels'
// order): every passing pixel writes its texel, and one whose dither bit is set (the
// bits as "shaderkristal" takes them) spills it onto both neighbours and onto the pixels
// 320 and 640 before it. So pixel j ends with the texel of j + 1 where that one spills,
// else its own where it passes, else that of j - 1 where that one spills. No spilled write
// outside the eight meets another write of the group; the one onto p + 8 waits for the
// next group (st.carry).
// Whole: all eight pixels are the span's (`on` is all lanes).
template <bool Whole>
inline void rumput8(rumput_state& st, int32_t* depth, const uint32_t* tex, int64_t p, __m256 zf, __m256 u, __m256 v,
                    __m256i on) {
    uint32_t* colour = st.colour;
    const __m256i z = _mm256_cvttps_epi32(zf);
    const __m256i dz = load8(depth + p);
    const __m256i pass = Whole ? _mm256_cmpgt_epi32(dz, z) : _mm256_and_si256(_mm256_cmpgt_epi32(dz, z), on);
    const int mask = _mm256_movemask_ps(_mm256_castsi256_ps(pass));
    const __m256i carried = st.carry;
    st.carry = _mm256_setzero_si256();
    if (mask == 0) {
        if (lane0_set(carried)) colour[p] = st.texel();
        return;
    }
    const __m256i spill = _mm256_and_si256(dither_bits8(mask, st.dither), pass);
    const __m256i t = gather8(tex, texel16_word(u, v));
    store8(depth + p, _mm256_blendv_epi8(dz, z, pass));
    // The neighbours' spills: lanes moved up one (lane 0 from the carry) and down one.
    const __m256i up = _mm256_setr_epi32(7, 0, 1, 2, 3, 4, 5, 6), down = _mm256_setr_epi32(1, 2, 3, 4, 5, 6, 7, 0);
    const __m256i lane7 = _mm256_setr_epi32(0, 0, 0, 0, 0, 0, 0, -1);
    const __m256i up_spill = _mm256_permutevar8x32_epi32(spill, up), up_t = _mm256_permutevar8x32_epi32(t, up);
    const __m256i left_spill = _mm256_blend_epi32(up_spill, carried, 1);
    const __m256i left_t = _mm256_blend_epi32(up_t, st.carry_texel, 1);
    const __m256i right_spill = _mm256_andnot_si256(lane7, _mm256_permutevar8x32_epi32(spill, down));
    const __m256i right_t = _mm256_permutevar8x32_epi32(t, down);
    const __m256i dc = load8(colour + p);
    __m256i c = _mm256_blendv_epi8(dc, left_t, left_spill);
    c = _mm256_blendv_epi8(c, t, pass);
    c = _mm256_blendv_epi8(c, right_t, right_spill);
    store8(colour + p, Whole ? c : _mm256_blendv_epi8(dc, c, on));
    const int spills = _mm256_movemask_ps(_mm256_castsi256_ps(spill));
    if (spills == 0) return;
    if (p >= 640) {  // the words 320 and 640 before lie inside the buffer: one select each
        store8(colour + p - 320, _mm256_blendv_epi8(load8(colour + p - 320), t, spill));
        store8(colour + p - 640, _mm256_blendv_epi8(load8(colour + p - 640), t, spill));
    } else {
        alignas(32) uint32_t tj[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(tj), t);
        for (int j = 0; j < 8; ++j)
            if (spills & (1 << j))
                for (int64_t o : {p + j - 320, p + j - 640})
                    if (o >= 0) colour[o] = tj[j];
    }
    // The spill onto p - 1 and, in a whole group, the carry onto p + 8 without a branch:
    // whether lane 0 or lane 7 spills follows the dither word and the depth test, and a
    // branch on it was mispredicted often (measured).
    if (p >= 1) {
        const uint32_t left = colour[p - 1], t0 = static_cast<uint32_t>(_mm256_cvtsi256_si32(t));
        colour[p - 1] = (spills & 1) ? t0 : left;
    }
    if constexpr (Whole) {  // lane 7's spill, in lane 0 of the moved vectors
        if (p + 8 < st.pixels) st.carry = up_spill;
        st.carry_texel = up_t;
        return;
    }
    // A partial group (the span's last): lane 7 is off, so the spilling lane whose right
    // neighbour is off is one of lanes 0 to 6, and its spill is written here.
    const int on_mask = _mm256_movemask_ps(_mm256_castsi256_ps(on));
    const int edge = spills & ~(on_mask >> 1);
    if (edge == 0) return;
    const int j = std::countr_zero(static_cast<unsigned>(edge));
    if (p + j + 1 >= st.pixels) return;
    alignas(32) uint32_t tj[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(tj), t);
    colour[p + j + 1] = tj[j];
}

// A span's lanes z, u and v eight pixels at a time, handed to pixels(whole, k, z, u, v, on)
// (the kernels of the dithered routines, which draw one span at a time), whole and on as
// by_eights gives them. Always inlined: with two callers per kernel, the compiler would
// keep one copy, and the lists' constant `exact` would not fold its other path away.
template <class Pixels>
__attribute__((always_inline)) inline void walk8(const float* start, const float* step, int32_t n, bool exact,
                                                 Pixels pixels) {
    auto groups = [&](auto next) {
        by_eights(n, [&](auto whole, int32_t k, __m256i on) {
            __m256 z, u, v;
            next(z, u, v);
            pixels(whole, k, z, u, v, on);
        });
    };
    if (exact) {
        // z = z0 + k dz, u and v one step on (lanes 0, 2, 3), eight pixels rising by 8 d.
        const __m256 k8 = _mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7);
        const __m256 dz = _mm256_set1_ps(step[0]), du = _mm256_set1_ps(step[2]), dv = _mm256_set1_ps(step[3]);
        const __m256 k8u = _mm256_add_ps(k8, _mm256_set1_ps(1.0f));
        __m256 z = _mm256_add_ps(_mm256_set1_ps(start[0]), _mm256_mul_ps(k8, dz));
        __m256 u = _mm256_add_ps(_mm256_set1_ps(start[2]), _mm256_mul_ps(k8u, du));
        __m256 v = _mm256_add_ps(_mm256_set1_ps(start[3]), _mm256_mul_ps(k8u, dv));
        const __m256 eight = _mm256_set1_ps(8.0f);
        const __m256 dz8 = _mm256_mul_ps(dz, eight), du8 = _mm256_mul_ps(du, eight), dv8 = _mm256_mul_ps(dv, eight);
        return groups([&](__m256& zk, __m256& uk, __m256& vk) {
            zk = z, uk = u, vk = v;
            z = _mm256_add_ps(z, dz8);
            u = _mm256_add_ps(u, du8);
            v = _mm256_add_ps(v, dv8);
        });
    }
    running8 r(start, step);
    groups([&](__m256& zk, __m256& uk, __m256& vk) { r.next(zk, uk, vk); });
}

template <depth_op Op>
void depth_exact_of(uint32_t* colour, int32_t* depth, const uint32_t* tex, uint32_t flat, const float* start,
                    const float* step, int32_t n) {
    const __m256i f = _mm256_set1_epi32(static_cast<int>(flat));
    walk8(start, step, n, true, [&](auto, int32_t k, __m256 z, __m256 u, __m256 v, __m256i on) {
        depth_at8<Op>(colour + k, depth + k, tex, f, z, u, v, on);
    });
}

}  // namespace

void depth_exact(depth_op op, uint32_t* colour, int32_t* depth, const uint32_t* tex, uint32_t flat, const float* start,
                 const float* step, int32_t n) {
    switch (op) {
        case depth_op::normal: return depth_exact_of<depth_op::normal>(colour, depth, tex, flat, start, step, n);
        case depth_op::laut: return depth_exact_of<depth_op::laut>(colour, depth, tex, flat, start, step, n);
        case depth_op::flat: return depth_exact_of<depth_op::flat>(colour, depth, tex, flat, start, step, n);
    }
}

int32_t depth_reach(const int32_t* depth, float z, int32_t n) {
    const __m256i zi = _mm256_cvttps_epi32(_mm256_set1_ps(z));
    for (int32_t k = (n - 1) & ~7; k >= 0; k -= 8) {
        const __m256i pass = _mm256_and_si256(_mm256_cmpgt_epi32(load8(depth + k), zi), lanes_before(n - k));
        const unsigned m = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(pass)));
        if (m) return k + 32 - std::countl_zero(m);
    }
    return 0;
}

namespace {

// One span of each dithered routine, the dither word (d, st.dither) carried on; always
// inlined for the reason walk8 is.
__attribute__((always_inline)) inline void kristal_walk(uint32_t* colour, int32_t* depth, uint32_t* acc,
                                                        const uint32_t* tex, const float* start, const float* step,
                                                        int32_t n, bool exact, uint32_t& d) {
    walk8(start, step, n, exact, [&](auto, int32_t k, __m256 z, __m256 u, __m256 v, __m256i on) {
        kristal8(colour + k, depth + k, acc + k, tex, z, u, v, on, d);
    });
}
// The texel carried past the span's last group of eight (its last pixel's right neighbour)
// is written at its end.
__attribute__((always_inline)) inline void rumput_walk(rumput_state& st, int32_t* depth, const uint32_t* tex,
                                                       int64_t first, const float* start, const float* step,
                                                       int32_t n, bool exact) {
    walk8(start, step, n, exact, [&](auto whole, int32_t k, __m256 z, __m256 u, __m256 v, __m256i on) {
        rumput8<whole>(st, depth, tex, first + k, z, u, v, on);
    });
    if (lane0_set(st.carry)) st.colour[first + ((n + 7) & ~7)] = st.texel();
    st.carry = _mm256_setzero_si256();
}

}  // namespace

void kristal_span(uint32_t* colour, int32_t* depth, uint32_t* acc, const uint32_t* tex, const float* start,
                  const float* step, int32_t n, bool exact, uint32_t& dither) {
    uint32_t d = dither;
    kristal_walk(colour, depth, acc, tex, start, step, n, exact, d);
    dither = d;
}

void rumput_span(uint32_t* colour, int64_t pixels, int32_t* depth, const uint32_t* tex, int64_t first,
                 const float* start, const float* step, int32_t n, bool exact, uint32_t& dither) {
    rumput_state st{colour, pixels, dither};
    rumput_walk(st, depth, tex, first, start, step, n, exact);
    dither = st.dither;
}

void kristal_spans(uint32_t* colour, int32_t* depth, uint32_t* acc, const uint32_t* tex, const chained_spans& g,
                   uint32_t& dither) {
    uint32_t d = dither;
    for (int j = 0; j < g.m; ++j) {
        const int64_t f = g.first[j];
        kristal_walk(colour + f, depth + f, acc + f, tex, g.start[j], g.step[j], g.count[j], false, d);
    }
    dither = d;
}

void rumput_spans(uint32_t* colour, int64_t pixels, int32_t* depth, const uint32_t* tex, const chained_spans& g,
                  uint32_t& dither) {
    rumput_state st{colour, pixels, dither};
    for (int j = 0; j < g.m; ++j) rumput_walk(st, depth, tex, g.first[j], g.start[j], g.step[j], g.count[j], false);
    dither = st.dither;
}

int32_t depth_coords(depth_op op, uint32_t* colour, int32_t* depth, const uint32_t* tex, uint32_t flat, const float* z,
                     const float* u, const float* v, int32_t n, bool whole) {
    switch (op) {
        case depth_op::normal: return depth_at<depth_op::normal>(colour, depth, tex, flat, z, u, v, n, whole);
        case depth_op::laut: return depth_at<depth_op::laut>(colour, depth, tex, flat, z, u, v, n, whole);
        case depth_op::flat: return depth_at<depth_op::flat>(colour, depth, tex, flat, z, u, v, n, whole);
    }
    return 0;
}

int32_t keyed_coords(keyed_op op, uint32_t* d, const uint32_t* tex, uint32_t rows, const float* u, const float* v,
                     int32_t n, bool whole) {
    switch (op) {
        case keyed_op::copy: return keyed_at<keyed_op::copy>(d, tex, rows, u, v, n, whole);
        case keyed_op::mul: return keyed_at<keyed_op::mul>(d, tex, rows, u, v, n, whole);
        case keyed_op::mulover: return keyed_at<keyed_op::mulover>(d, tex, rows, u, v, n, whole);
        case keyed_op::window: return keyed_at<keyed_op::window>(d, tex, rows, u, v, n, whole);
    }
    return 0;
}

namespace {

// The next span's cache lines while this one is drawn: it lies a frame row below, where no
// hardware prefetcher looks.
inline void prefetch_words(const void* base, int64_t first, int32_t count) {
    const char* p = static_cast<const char*>(base) + first * 4;
    const char* e = p + static_cast<int64_t>(count) * 4;
    for (; p < e; p += 64) _mm_prefetch(p, _MM_HINT_T0);
    _mm_prefetch(e - 1, _MM_HINT_T0);
}

// Eight words word(0) .. word(7), read as scalars (no moves out of a vector).
template <class Word>
inline __m256i words8(Word word) {
    __m128i r0 = _mm_cvtsi32_si128(static_cast<int>(word(0)));
    r0 = _mm_insert_epi32(r0, static_cast<int>(word(1)), 1);
    r0 = _mm_insert_epi32(r0, static_cast<int>(word(2)), 2);
    r0 = _mm_insert_epi32(r0, static_cast<int>(word(3)), 3);
    __m128i r1 = _mm_cvtsi32_si128(static_cast<int>(word(4)));
    r1 = _mm_insert_epi32(r1, static_cast<int>(word(5)), 1);
    r1 = _mm_insert_epi32(r1, static_cast<int>(word(6)), 2);
    r1 = _mm_insert_epi32(r1, static_cast<int>(word(7)), 3);
    return _mm256_inserti128_si256(_mm256_castsi128_si256(r0), r1, 1);
}

// Eight pixels of a keyed routine from texel indices made by keyed_index_rows: at[8 i] is
// pixel i's. Inside: every index is below `limit` (rows * 512), so none needs a test.
template <keyed_op Op, bool Inside>
inline void keyed_index8(uint32_t* d, const uint32_t* tex, const int32_t* at, uint32_t limit, __m256i on) {
    __m256i t, draw = on;
    if constexpr (Inside) {
        t = words8([&](int i) { return tex[static_cast<uint32_t>(at[8 * i])]; });
    } else {  // an index of a row outside the texture reads texel 0 and draws nothing
        const __m256i idx = words8([&](int i) { return static_cast<uint32_t>(at[8 * i]); });
        draw = _mm256_and_si256(below8(idx, limit), on);
        t = words8([&](int i) {
            const uint32_t a = static_cast<uint32_t>(at[8 * i]);
            return tex[a < limit ? a : 0];
        });
    }
    draw = _mm256_andnot_si256(_mm256_cmpeq_epi32(t, _mm256_set1_epi32(static_cast<int>(key))), draw);
    const __m256i dv = load8(d);
    store8(d, _mm256_blendv_epi8(dv, apply8<Op>(t, dv), draw));
}

template <keyed_op Op, bool Inside>
void keyed_spans_of(uint32_t* colour, const uint32_t* tex, const chained_spans& g) {
    for (int j = 0; j < g.m; ++j) {
        if (j + 1 < g.m) prefetch_words(colour, g.first[j + 1], g.count[j + 1]);
        uint32_t* d = colour + g.first[j];
        const int32_t* at = g.index + j;
        const int32_t n = g.count[j];
        for (int32_t k = 0; k < n; k += 8)
            keyed_index8<Op, Inside>(d + k, tex, at + k * 8, g.limit, lanes_before(n - k));
    }
}

template <keyed_op Op>
void keyed_spans_by(uint32_t* colour, const uint32_t* tex, const chained_spans& g) {
    if (g.inside) keyed_spans_of<Op, true>(colour, tex, g);
    else keyed_spans_of<Op, false>(colour, tex, g);
}

}  // namespace

void flat_spans(uint32_t* colour, int32_t* depth, uint32_t flat, const chained_spans& g, const float* rows,
                int64_t stride) {
    for (int j = 0; j < g.m; ++j) {
        if (j + 1 < g.m) {
            prefetch_words(depth, g.first[j + 1], g.count[j + 1]);
            prefetch_words(colour, g.first[j + 1], g.count[j + 1]);
        }
        const float* z = rows + j * stride;
        depth_at<depth_op::flat>(colour + g.first[j], depth + g.first[j], nullptr, flat, z, z, z, g.count[j], true);
    }
}

void keyed_spans(keyed_op op, uint32_t* colour, const uint32_t* tex, const chained_spans& g) {
    switch (op) {
        case keyed_op::copy: return keyed_spans_by<keyed_op::copy>(colour, tex, g);
        case keyed_op::mul: return keyed_spans_by<keyed_op::mul>(colour, tex, g);
        case keyed_op::mulover: return keyed_spans_by<keyed_op::mulover>(colour, tex, g);
        case keyed_op::window: return keyed_spans_by<keyed_op::window>(colour, tex, g);
    }
}

namespace {

// Lanes 1 and 2 of eight 4-lane rows (the spans' start or step; rows past m repeat row 0):
// [row j's lane 1 for j = 0..7] and [row j's lane 2].
inline void lanes12(const float* const* row, int m, __m256& one, __m256& two) {
    __m128 r[8];
    for (int j = 0; j < 8; ++j) r[j] = _mm_loadu_ps(row[j < m ? j : 0]);
    auto half = [&](int b, __m128& a1, __m128& a2) {
        const __m128 lo0 = _mm_unpacklo_ps(r[b], r[b + 1]), lo1 = _mm_unpacklo_ps(r[b + 2], r[b + 3]);
        const __m128 hi0 = _mm_unpackhi_ps(r[b], r[b + 1]), hi1 = _mm_unpackhi_ps(r[b + 2], r[b + 3]);
        a1 = _mm_shuffle_ps(lo0, lo1, 0xEE);
        a2 = _mm_shuffle_ps(hi0, hi1, 0x44);
    };
    __m128 a1, a2, b1, b2;
    half(0, a1, a2);
    half(4, b1, b2);
    one = _mm256_setr_m128(a1, b1);
    two = _mm256_setr_m128(a2, b2);
}

}  // namespace

bool keyed_index_rows(const chained_spans& g, int32_t* out) {
    __m256 u, v, du, dv;
    lanes12(g.start, g.m, u, v);
    lanes12(g.step, g.m, du, dv);
    const int32_t* count = g.count;
    int32_t longest = 0, every = count[0];  // every: pixels k < every lie inside every span of the group
    for (int j = 0; j < g.m; ++j) {
        longest = std::max(longest, count[j]);
        every = std::min(every, count[j]);
    }
    const __m256i counts = _mm256_setr_epi32(count[0], count[1], g.m > 2 ? count[2] : 0, g.m > 3 ? count[3] : 0,
                                             g.m > 4 ? count[4] : 0, g.m > 5 ? count[5] : 0, g.m > 6 ? count[6] : 0,
                                             g.m > 7 ? count[7] : 0);
    // The largest index made (unsigned): a row is inside when its indices are below the
    // limit, so one maximum stands for every row test. The multiply-add takes v as signed:
    // a row from 32768 on comes out 2^25 too low, below 0, which as unsigned lies beyond
    // every texture this is for.
    __m256i largest = _mm256_setzero_si256();
    auto index = [&]() {
        const __m256i uv = _mm256_and_si256(clamped_pairs(u, v), _mm256_set1_epi32(static_cast<int>(0xFFFF01FFu)));
        u = _mm256_add_ps(u, du);
        v = _mm256_add_ps(v, dv);
        return pair_index(uv);
    };
    int32_t k = 0;
    for (; k < every; ++k) {
        const __m256i idx = index();
        store8(out + k * 8, idx);
        largest = _mm256_max_epu32(largest, idx);
    }
    __m256i kv = _mm256_set1_epi32(k);
    for (; k < longest; ++k) {  // the spans that have ended get index 0
        const __m256i idx = _mm256_and_si256(index(), _mm256_cmpgt_epi32(counts, kv));
        store8(out + k * 8, idx);
        largest = _mm256_max_epu32(largest, idx);
        kv = _mm256_add_epi32(kv, _mm256_set1_epi32(1));
    }
    for (; k & 7; ++k) store8(out + k * 8, _mm256_setzero_si256());  // past every span: no sums to make
    return _mm256_testc_si256(below8(largest, g.limit), _mm256_set1_epi32(-1));
}

void keyed_run(keyed_op op, uint32_t* d, const uint32_t* t, int32_t m, int64_t d_room, const uint32_t* t_end) {
    if (op == keyed_op::copy) [[likely]]  // sprites: tested first
        return run<keyed_op::copy>(d, t, m, d_room, t_end);
    switch (op) {
        case keyed_op::copy: break;
        case keyed_op::mul: return run<keyed_op::mul>(d, t, m, d_room, t_end);
        case keyed_op::mulover: return run<keyed_op::mulover>(d, t, m, d_room, t_end);
        case keyed_op::window: return run<keyed_op::window>(d, t, m, d_room, t_end);
    }
}

namespace {

// Row r of a run of rows: its pixels and its texels or coverage bytes, from lists or strides.
template <class S>
struct listed_rows {
    uint32_t* const* d;
    const S* const* t;
    void at(int32_t r, uint32_t*& dr, const S*& tr) const { dr = d[r], tr = t[r]; }
};
template <class S>
struct strided_rows {
    uint32_t* d;
    int64_t d_stride;
    const S* t;
    int64_t t_stride;
    void at(int32_t r, uint32_t*& dr, const S*& tr) const { dr = d + r * d_stride, tr = t + r * t_stride; }
};

// Rows of exactly G groups of eight (sprites of 32 texels, window cells of 8), unrolled,
// two rows per turn of the loop.
template <keyed_op Op, int G, class Rows>
void whole_rows_of(const Rows& rows_at, int32_t rows) {
    const __m256i keyv = _mm256_set1_epi32(static_cast<int>(key));
    auto row = [&](int32_t r) {
        uint32_t* dr;
        const uint32_t* tr;
        rows_at.at(r, dr, tr);
        [&]<int... g>(std::integer_sequence<int, g...>) {
            (keyed8<Op, false>(dr + 8 * g, tr + 8 * g, keyv, keyv), ...);
        }(std::make_integer_sequence<int, G>{});
    };
    int32_t r = 0;
    for (; r + 2 <= rows; r += 2) {
        row(r);
        row(r + 1);
    }
    if (r < rows) row(r);
}

// The rows share m: the number of whole groups and the last group's lanes are made once,
// and every last group is done whole (the caller proved its words inside).
template <keyed_op Op, class Rows>
[[gnu::flatten]] void rows_of(const Rows& rows_at, int32_t rows, int32_t m) {
    switch (m) {
        case 8: return whole_rows_of<Op, 1>(rows_at, rows);
        case 16: return whole_rows_of<Op, 2>(rows_at, rows);
        case 24: return whole_rows_of<Op, 3>(rows_at, rows);
        case 32: return whole_rows_of<Op, 4>(rows_at, rows);
        default: break;
    }
    const __m256i keyv = _mm256_set1_epi32(static_cast<int>(key));
    const int32_t groups = m >> 3, rest = m & 7;
    const __m256i off = _mm256_cmpgt_epi32(_mm256_setr_epi32(1, 2, 3, 4, 5, 6, 7, 8), _mm256_set1_epi32(rest));
    for (int32_t r = 0; r < rows; ++r) {
        uint32_t* dr;
        const uint32_t* tr;
        rows_at.at(r, dr, tr);
        int32_t g = 0;
        for (; g + 4 <= groups; g += 4, dr += 32, tr += 32) {
            keyed8<Op, false>(dr, tr, keyv, keyv);
            keyed8<Op, false>(dr + 8, tr + 8, keyv, keyv);
            keyed8<Op, false>(dr + 16, tr + 16, keyv, keyv);
            keyed8<Op, false>(dr + 24, tr + 24, keyv, keyv);
        }
        for (; g < groups; ++g, dr += 8, tr += 8) keyed8<Op, false>(dr, tr, keyv, keyv);
        if (rest) keyed8<Op, true>(dr, tr, keyv, off);
    }
}

template <class Rows>
void keyed_rows_of(keyed_op op, const Rows& at, int32_t rows, int32_t m) {
    switch (op) {
        case keyed_op::copy: return rows_of<keyed_op::copy>(at, rows, m);
        case keyed_op::mul: return rows_of<keyed_op::mul>(at, rows, m);
        case keyed_op::mulover: return rows_of<keyed_op::mulover>(at, rows, m);
        case keyed_op::window: return rows_of<keyed_op::window>(at, rows, m);
    }
}

}  // namespace

void keyed_rows(keyed_op op, uint32_t* const* d, const uint32_t* const* t, int32_t rows, int32_t m) {
    keyed_rows_of(op, listed_rows<uint32_t>{d, t}, rows, m);
}

void keyed_block(keyed_op op, uint32_t* d, int64_t d_stride, const uint32_t* t, int64_t t_stride, int32_t rows,
                 int32_t m) {
    keyed_rows_of(op, strided_rows<uint32_t>{d, d_stride, t, t_stride}, rows, m);
}

namespace {

// ---- "shaderfont" ----
//
// Every channel is blended on 16-bit lanes as ((d * (255 - a')) >> 8) + ((c * a') >> 8):
// the pixel bytes and the colour bytes sit in the high byte of their lanes (d << 8, c << 8),
// so one vpmulhuw gives each product already shifted. A chunk is sixteen pixels (one row of
// a glyph of the bench's font): its sixteen coverage bytes become a' once, a vpshufb spreads
// each a' over its pixel's four lanes, and pixels whose a' is 0 keep their value through a
// blend, with no branch per pixel.

struct font_consts {
    __m256i colour8;     // the drawing colour's four bytes, each in the high byte of a lane
    __m256i spread[4];   // vpshufb controls: a' of pixel p into the four lanes of p
    __m256i k255;
    __m256i zero;
    __m128i opacity16;   // o in every 16-bit lane
    __m128i below_min;   // coverage_min - 1 in every byte
};

// vpshufb controls spreading a' over lanes: an unpacked group of eight pixels holds
// pixels 0, 1 (low half) and 4, 5 (high half) after unpacklo, 2, 3 and 6, 7 after
// unpackhi. Control g is for pixels 8 * (g / 2) .., unpack g % 2: every lane of pixel p
// takes byte p, its high byte 0.
struct spread_table {
    alignas(32) int8_t b[4][32];
    constexpr spread_table() : b{} {
        for (int g = 0; g < 4; ++g)
            for (int half = 0; half < 2; ++half)
                for (int lane = 0; lane < 8; ++lane) {
                    b[g][16 * half + 2 * lane] = static_cast<int8_t>(8 * (g / 2) + 2 * (g % 2) + 4 * half + lane / 4);
                    b[g][16 * half + 2 * lane + 1] = static_cast<int8_t>(-128);
                }
    }
};
constexpr spread_table spread_controls;

// Eight pixels d blended by weights w_lo, w_hi (a' per lane, as spread gives them); lanes
// of keep32 set keep the pixel.
inline void font_blend8(uint32_t* d, __m256i w_lo, __m256i w_hi, __m256i keep32, const font_consts& k) {
    const __m256i z = k.zero;
    const __m256i dst = load8(d);
    const __m256i lo = _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_unpacklo_epi8(z, dst), _mm256_sub_epi16(k.k255, w_lo)),
                                        _mm256_mulhi_epu16(k.colour8, w_lo));
    const __m256i hi = _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_unpackhi_epi8(z, dst), _mm256_sub_epi16(k.k255, w_hi)),
                                        _mm256_mulhi_epu16(k.colour8, w_hi));
    store8(d, _mm256_blendv_epi8(_mm256_packus_epi16(lo, hi), dst, keep32));
}

// Sixteen coverage bytes c (where Masked, those off in `on` count as none) onto pixels
// d .. d + 7, and d + 8 .. d + 15 when `two`; a group of eight with nothing to draw is not
// read (half the groups of a glyph's rows are). Opaque: o is 256, so a' = a.
template <bool Opaque, bool Masked>
inline void font_chunk16(uint32_t* d, const uint8_t* c, __m128i on, bool two, const font_consts& k) {
    __m128i cov = load4(c);
    if constexpr (Masked) cov = _mm_and_si128(cov, on);
    // Pixels keep their value where a < coverage_min or a' = 0; the weights of those do
    // not matter. Opaque, a' = a, which is not 0 where a >= coverage_min.
    __m128i a = cov;
    __m128i keep = _mm_cmpeq_epi8(_mm_min_epu8(cov, k.below_min), cov);
    if constexpr (!Opaque) {  // a' = (a * o) >> 8 = mulhi(a << 8, o)
        const __m128i z = _mm_setzero_si128();
        a = _mm_packus_epi16(_mm_mulhi_epu16(_mm_unpacklo_epi8(z, cov), k.opacity16),
                             _mm_mulhi_epu16(_mm_unpackhi_epi8(z, cov), k.opacity16));
        keep = _mm_or_si128(keep, _mm_cmpeq_epi8(a, z));
    }
    const int kept = _mm_movemask_epi8(keep);
    if (kept == 0xFFFF) return;  // nothing drawn in the chunk: no pixel is read
    const __m256i a2 = _mm256_broadcastsi128_si256(a);
    if ((kept & 0xFF) != 0xFF)
        font_blend8(d, _mm256_shuffle_epi8(a2, k.spread[0]), _mm256_shuffle_epi8(a2, k.spread[1]),
                    _mm256_cvtepi8_epi32(keep), k);
    if (two && (kept >> 8) != 0xFF)
        font_blend8(d + 8, _mm256_shuffle_epi8(a2, k.spread[2]), _mm256_shuffle_epi8(a2, k.spread[3]),
                    _mm256_cvtepi8_epi32(_mm_srli_si128(keep, 8)), k);
}

// Hides v's value from the optimiser, which would otherwise make the constant anew inside
// the loops instead of keeping it in a register.
template <class V>
inline V opaque(V v) {
    asm("" : "+x"(v));
    return v;
}

// The rows in order, each in chunks of sixteen; the last chunk's mask and width are the
// same for every row (n is), made once.
template <bool Opaque, class Rows>
void font_rows_of(const Rows& at, int32_t rows, int32_t n, font_consts k) {
    k.k255 = opaque(k.k255);
    k.zero = opaque(_mm256_setzero_si256());
    k.below_min = opaque(k.below_min);
    const int32_t whole = (n - 1) / 16;  // chunks before the last
    const int32_t last = n - 16 * whole;  // pixels of the last chunk, 1..16
    const __m128i index = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const __m128i on_last = opaque(_mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(last)), index));
    const bool two = last > 8;
    for (int32_t r = 0; r < rows; ++r) {
        uint32_t* dr;
        const uint8_t* cr;
        at.at(r, dr, cr);
        for (int32_t i = 0; i < whole; ++i, dr += 16, cr += 16) font_chunk16<Opaque, false>(dr, cr, on_last, true, k);
        font_chunk16<Opaque, true>(dr, cr, on_last, two, k);
    }
}

font_consts font_consts_for(uint32_t opacity, uint32_t colour) {
    font_consts k;
    k.colour8 = _mm256_broadcastsi128_si256(_mm_unpacklo_epi8(_mm_setzero_si128(), _mm_set1_epi32(static_cast<int>(colour))));
    for (int g = 0; g < 4; ++g) k.spread[g] = load8(spread_controls.b[g]);
    k.k255 = _mm256_set1_epi16(255);
    k.zero = _mm256_setzero_si256();
    k.opacity16 = _mm_set1_epi16(static_cast<int16_t>(opacity));
    k.below_min = _mm_set1_epi8(static_cast<char>(coverage_min - 1));
    return k;
}

// Eight coverage bytes at the given byte indices, in the low eight bytes.
inline __m128i gather8_bytes(const uint8_t* base, __m256i idx) {
    const __m128i lo = _mm256_castsi256_si128(idx), hi = _mm256_extracti128_si256(idx, 1);
    const uint64_t i[4] = {static_cast<uint64_t>(_mm_cvtsi128_si64(lo)), static_cast<uint64_t>(_mm_extract_epi64(lo, 1)),
                           static_cast<uint64_t>(_mm_cvtsi128_si64(hi)), static_cast<uint64_t>(_mm_extract_epi64(hi, 1))};
    uint64_t b = 0;
    for (int j = 0; j < 4; ++j)
        b |= (static_cast<uint64_t>(base[static_cast<uint32_t>(i[j])]) | static_cast<uint64_t>(base[i[j] >> 32]) << 8)
             << (16 * j);
    return _mm_cvtsi64_si128(static_cast<int64_t>(b));
}

// Eight pixels of "shaderfont" at coordinates u, v (font4 in routines_sse2.cpp): column
// trunc(u) mod 256 and row trunc(v) after the 16-bit clamp, rows from `rows` on counting
// as no coverage.
template <bool Opaque>
inline void font_at8(uint32_t* d, const uint8_t* atlas, __m256i rows, __m256 u, __m256 v, __m256i on,
                     const font_consts& k) {
    __m256i valid;
    const __m256i idx = coord_index<8>(u, v, rows, on, valid);
    const __m128i valid16 = _mm_packs_epi32(_mm256_castsi256_si128(valid), _mm256_extracti128_si256(valid, 1));
    const __m128i cov = _mm_and_si128(gather8_bytes(atlas, idx), _mm_packs_epi16(valid16, _mm_setzero_si128()));
    __m128i a = _mm_andnot_si128(_mm_cmpeq_epi8(_mm_min_epu8(cov, k.below_min), cov), cov);  // a >= coverage_min
    if constexpr (!Opaque) {
        const __m128i zero = _mm_setzero_si128();
        a = _mm_packus_epi16(_mm_mulhi_epu16(_mm_unpacklo_epi8(zero, a), k.opacity16), zero);
    }
    const __m128i keep = _mm_cmpeq_epi8(a, _mm_setzero_si128());
    if ((_mm_movemask_epi8(keep) & 0xFF) == 0xFF) return;  // nothing drawn: no pixel is read
    const __m256i a2 = _mm256_broadcastsi128_si256(a);
    font_blend8(d, _mm256_shuffle_epi8(a2, k.spread[0]), _mm256_shuffle_epi8(a2, k.spread[1]), _mm256_cvtepi8_epi32(keep), k);
}

template <bool Opaque>
int32_t font_at(uint32_t* d, const uint8_t* atlas, uint32_t rows, const float* u, const float* v, int32_t end,
                font_consts k) {
    const __m256i r = _mm256_set1_epi32(static_cast<int>(rows));
    for (int32_t i = 0; i < end; i += 8)
        font_at8<Opaque>(d + i, atlas, r, _mm256_loadu_ps(u + i), _mm256_loadu_ps(v + i), lanes_before(end - i), k);
    return (end + 7) & ~7;
}

}  // namespace

int32_t font_coords(uint32_t* d, const uint8_t* atlas, uint32_t rows, const float* u, const float* v, int32_t n,
                    bool whole, uint32_t opacity, uint32_t colour) {
    const font_consts k = font_consts_for(opacity, colour);
    const int32_t end = whole ? n : n & ~7;
    return opacity >= 256 ? font_at<true>(d, atlas, rows, u, v, end, k) : font_at<false>(d, atlas, rows, u, v, end, k);
}

void font_unit(uint32_t* d, const uint8_t* c, int32_t n, uint32_t opacity, uint32_t colour) {
    font_rows(&d, &c, 1, n, opacity, colour);
}

namespace {

template <class Rows>
void font_rows_at(const Rows& at, int32_t rows, int32_t n, uint32_t opacity, uint32_t colour) {
    if (rows <= 0 || n <= 0) return;
    const font_consts k = font_consts_for(opacity, colour);
    if (opacity >= 256) font_rows_of<true>(at, rows, n, k);
    else font_rows_of<false>(at, rows, n, k);
}

}  // namespace

void font_rows(uint32_t* const* d, const uint8_t* const* c, int32_t rows, int32_t n, uint32_t opacity,
               uint32_t colour) {
    font_rows_at(listed_rows<uint8_t>{d, c}, rows, n, opacity, colour);
}

void font_block(uint32_t* d, int64_t d_stride, const uint8_t* c, int64_t c_stride, int32_t rows, int32_t n,
                uint32_t opacity, uint32_t colour) {
    font_rows_at(strided_rows<uint8_t>{d, d_stride, c, c_stride}, rows, n, opacity, colour);
}

// ---- "shaderprewindow" ----

namespace {

// Per 16-bit lane of the low (Hi false) or high unpack, the sum of the bytes of a and b
// with weights w (vpmaddubsw: two samples per instruction).
template <bool Hi>
inline __m256i pair_sum(__m256i a, __m256i b, __m256i w) {
    return _mm256_maddubs_epi16(Hi ? _mm256_unpackhi_epi8(a, b) : _mm256_unpacklo_epi8(a, b), w);
}

// (w0 + w1 + w2 + w3 + w4 + w5 + 2 * w6) >> 3 per byte (at most 2040 before the shift) of
// eight pixels' samples w, for the bytes of one unpack.
template <bool Hi>
inline __m256i prewindow_half(const __m256i* w) {
    const __m256i ones = _mm256_set1_epi8(1), twos = _mm256_set1_epi8(2);
    const __m256i a = _mm256_add_epi16(pair_sum<Hi>(w[0], w[1], ones), pair_sum<Hi>(w[2], w[3], ones));
    const __m256i b = _mm256_add_epi16(pair_sum<Hi>(w[4], w[5], ones), pair_sum<Hi>(w[6], _mm256_setzero_si256(), twos));
    return _mm256_srli_epi16(_mm256_add_epi16(a, b), 3);
}

}  // namespace

int64_t prewindow_run(uint32_t* p, int64_t n, int64_t s) {
    int64_t k = 0;
    for (; k + 8 <= n; k += 8) {
        const uint32_t* q = p + k;
        const __m256i w[7] = {load8(q),     load8(q + 1),     load8(q + s),        load8(q + s + 1),
                              load8(q + 2), load8(q + 2 * s), load8(q + 2 * s + 2)};
        store8(p + k, _mm256_packus_epi16(prewindow_half<false>(w), prewindow_half<true>(w)));
    }
    return k;
}

}  // namespace plexo::avx2
