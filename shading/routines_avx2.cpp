// routines_avx2.cpp
// AVX2 kernels of the fast span routines' unit paths (see routines_avx2.h), the SSE2
// forms' arithmetic on eight pixels at a time. The 256-bit unpacks and packs work within
// each 128-bit half, so every byte meets the same partner as in the SSE2 forms.
//
// !!! Compiled with -mavx2: everything here except the two entry points stays in the
// anonymous namespace, and nothing from the shared headers is used, so that no inline
// function compiled for AVX2 can stand in for another file's copy. !!!
#include "shading/routines_avx2.h"

#include <immintrin.h>

namespace plexo::avx2 {

namespace {

constexpr uint32_t key = 0x00FF00FFu;  // the 2D colour key (span_math.h's key_colour)
constexpr uint32_t coverage_min = 50;  // "shaderfont" draws coverage from here on

inline __m256i load8(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
inline void store8(void* p, __m256i v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }
inline __m128i load4(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }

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
    } else {
        constexpr int shift = Op == keyed_op::mul ? 8 : 6;  // mulover: at most 1016, packus saturates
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

// Eight consecutive texels onto eight consecutive pixels; lanes off in `on` keep the pixel.
template <keyed_op Op>
inline void keyed8(uint32_t* d, const uint32_t* t, __m256i on) {
    const __m256i tv = load8(t), dv = load8(d);
    const __m256i draw = _mm256_andnot_si256(_mm256_cmpeq_epi32(tv, _mm256_set1_epi32(static_cast<int>(key))), on);
    store8(d, _mm256_blendv_epi8(dv, apply8<Op>(tv, dv), draw));
}

template <keyed_op Op>
void run(uint32_t* d, const uint32_t* t, int32_t m, int64_t d_room, const uint32_t* t_end) {
    const __m256i all = _mm256_set1_epi32(-1);
    int32_t i = 0;
    for (; i + 8 <= m; i += 8) keyed8<Op>(d + i, t + i, all);
    if (i == m) return;
    if (i + 8 <= d_room && t + i + 8 <= t_end) {
        const __m256i on = _mm256_cmpgt_epi32(_mm256_set1_epi32(m - i), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
        keyed8<Op>(d + i, t + i, on);
        return;
    }
    for (; i < m; ++i)
        if (t[i] != key) d[i] = apply1<Op>(t[i], d[i]);
}

// ---- "shaderfont" ----

// Eight pixels blended towards colour16 by the effective coverages in the low eight bytes
// of a8 (0: the pixel keeps its value): font_blend in routines_sse2.cpp, twice as wide.
inline void font_blend8(uint32_t* d, __m128i a8, __m256i colour16) {
    const __m256i a32 = _mm256_cvtepu8_epi32(a8);                              // pixel j: a'_j
    const __m256i aa = _mm256_or_si256(a32, _mm256_slli_epi32(a32, 16));      // in both words
    const __m256i w_lo = _mm256_unpacklo_epi32(aa, aa), w_hi = _mm256_unpackhi_epi32(aa, aa);
    const __m256i k255 = _mm256_set1_epi16(255);
    const __m256i z = _mm256_setzero_si256();
    const __m256i dst = load8(d);
    const __m256i dl = _mm256_unpacklo_epi8(dst, z), dh = _mm256_unpackhi_epi8(dst, z);
    const __m256i lo = _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(dl, _mm256_sub_epi16(k255, w_lo)), 8),
                                        _mm256_srli_epi16(_mm256_mullo_epi16(colour16, w_lo), 8));
    const __m256i hi = _mm256_add_epi16(_mm256_srli_epi16(_mm256_mullo_epi16(dh, _mm256_sub_epi16(k255, w_hi)), 8),
                                        _mm256_srli_epi16(_mm256_mullo_epi16(colour16, w_hi), 8));
    store8(d, _mm256_blendv_epi8(_mm256_packus_epi16(lo, hi), dst, _mm256_cmpeq_epi32(a32, z)));
}

}  // namespace

void keyed_run(keyed_op op, uint32_t* d, const uint32_t* t, int32_t m, int64_t d_room, const uint32_t* t_end) {
    switch (op) {
        case keyed_op::copy: return run<keyed_op::copy>(d, t, m, d_room, t_end);
        case keyed_op::mul: return run<keyed_op::mul>(d, t, m, d_room, t_end);
        case keyed_op::mulover: return run<keyed_op::mulover>(d, t, m, d_room, t_end);
        case keyed_op::window: return run<keyed_op::window>(d, t, m, d_room, t_end);
    }
}

namespace {

inline void font_row(uint32_t* d, const uint8_t* c, int32_t n, __m128i opacity16, __m256i colour16) {
    const __m128i z = _mm_setzero_si128();
    const __m128i min = _mm_set1_epi8(static_cast<char>(coverage_min));
    for (int32_t i = 0; i < n; i += 16) {
        __m128i cov = load4(c + i);
        const int32_t left = n - i;
        if (left < 16) {  // the bytes past the run count as no coverage
            const __m128i index = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
            cov = _mm_and_si128(cov, _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(left)), index));
        }
        // a' = (a * o) >> 8 where a >= 50, else 0 (font_coverage16 in routines_sse2.cpp)
        const __m128i drawn = _mm_cmpeq_epi8(_mm_max_epu8(cov, min), cov);
        const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(cov, z), opacity16), 8);
        const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(cov, z), opacity16), 8);
        const __m128i a2 = _mm_and_si128(_mm_packus_epi16(lo, hi), drawn);
        const int any = _mm_movemask_epi8(_mm_cmpeq_epi8(a2, z)) ^ 0xFFFF;
        if (any & 0x00FF) font_blend8(d + i, a2, colour16);
        if (any & 0xFF00) font_blend8(d + i + 8, _mm_srli_si128(a2, 8), colour16);
    }
}

}  // namespace

void font_unit(uint32_t* d, const uint8_t* c, int32_t n, uint32_t opacity, uint32_t colour) {
    font_rows(&d, &c, 1, n, opacity, colour);
}

void font_rows(uint32_t* const* d, const uint8_t* const* c, int32_t rows, int32_t n, uint32_t opacity,
               uint32_t colour) {
    const __m128i opacity16 = _mm_set1_epi16(static_cast<int16_t>(opacity));
    const __m256i colour16 =
        _mm256_broadcastsi128_si256(_mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(colour)), _mm_setzero_si128()));
    for (int32_t r = 0; r < rows; ++r) font_row(d[r], c[r], n, opacity16, colour16);
}

}  // namespace plexo::avx2
