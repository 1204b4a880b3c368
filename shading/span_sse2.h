// span_sse2.h
// SSE2 building blocks of the fast span routines: the running sum of set A four pixels at
// a time, the exact-progression test that lets a span be computed across pixels, the
// coordinate step on four lanes, and the per-byte formulas on four pixels at once.
#pragma once

#include <emmintrin.h>
#include <bit>
#include <cmath>
#include <cstdint>
#include "shading/span_math.h"

namespace plexo::span {

// ---- lanes ----

// Lane vectors of four consecutive pixels from a running sum: a[0..3] are the lanes at
// pixels k .. k + 3, and `next` the lanes at pixel k + 4. One addition per pixel, in the
// order the reference makes them, so every value is the reference's bit for bit.
struct quad {
    __m128 a[4];
};
inline quad run4(__m128& acc, __m128 step) {
    quad q;
    q.a[0] = acc;
    q.a[1] = _mm_add_ps(q.a[0], step);
    q.a[2] = _mm_add_ps(q.a[1], step);
    q.a[3] = _mm_add_ps(q.a[2], step);
    acc = _mm_add_ps(q.a[3], step);
    return q;
}
// Lane i of the four pixels of q.
inline __m128 lane0(const quad& q) {
    return _mm_movelh_ps(_mm_unpacklo_ps(q.a[0], q.a[1]), _mm_unpacklo_ps(q.a[2], q.a[3]));
}
inline __m128 lane1(const quad& q) {
    return _mm_movehl_ps(_mm_unpacklo_ps(q.a[2], q.a[3]), _mm_unpacklo_ps(q.a[0], q.a[1]));
}
inline __m128 lane2(const quad& q) {
    return _mm_movelh_ps(_mm_unpackhi_ps(q.a[0], q.a[1]), _mm_unpackhi_ps(q.a[2], q.a[3]));
}
inline __m128 lane3(const quad& q) {
    return _mm_movehl_ps(_mm_unpackhi_ps(q.a[2], q.a[3]), _mm_unpackhi_ps(q.a[0], q.a[1]));
}

// Exponent of the lowest set bit of a finite, non-zero float: x = m * 2^e with m odd.
inline int lowest_bit_exponent(float x) {
    const uint32_t b = std::bit_cast<uint32_t>(x);
    const int exp = static_cast<int>((b >> 23) & 0xFF);
    const uint32_t mant = b & 0x7FFFFFu;
    const uint32_t m = exp == 0 ? mant : (mant | 0x800000u);
    const int e0 = exp == 0 ? -149 : exp - 150;
    return e0 + std::countr_zero(m);
}

// Whether the running sum a0, a0 + d, a0 + d + d, ... equals the exact a0 + k * d at
// every k = 0 .. n. Then a0 + k * d computed any exact way (float k times d, plus a0, each
// step exact) gives the reference's bits, and pixels may be computed independently.
// Holds when every a0 + k * d is a multiple of the lower of the two lowest set bits and
// stays below 2^24 times that bit: every such value is a float, so no addition rounds.
// A zero step always holds (a0 + 0 truncates like a0, NaN and infinities included).
inline bool exact_progression(float a0, float d, int32_t n) {
    if (d == 0.0f) return true;
    const uint32_t ba = std::bit_cast<uint32_t>(a0), bd = std::bit_cast<uint32_t>(d);
    if ((ba & 0x7F800000u) == 0x7F800000u || (bd & 0x7F800000u) == 0x7F800000u) return false;  // inf, NaN
    int e = lowest_bit_exponent(d);
    if ((ba & 0x7FFFFFFFu) != 0) {
        const int ea = lowest_bit_exponent(a0);
        if (ea < e) e = ea;
    }
    // bound < 2^(24 + e), compared by exponent (rounding in the bound is monotonic, so a
    // rounded bound below the power of two means the exact one is below it too).
    const double bound = std::fabs(static_cast<double>(a0)) + static_cast<double>(n) * std::fabs(static_cast<double>(d));
    const int bound_exp = static_cast<int>((std::bit_cast<uint64_t>(bound) >> 52) & 0x7FF) - 1023;
    return bound_exp < 24 + e;
}

// Lanes a0 + k * d for k = k0 .. k0 + 3, valid when exact_progression holds for the span.
inline __m128 progression4(float a0, float d, int32_t k0) {
    const __m128 k = _mm_add_ps(_mm_set1_ps(static_cast<float>(k0)), _mm_setr_ps(0, 1, 2, 3));
    return _mm_add_ps(_mm_set1_ps(a0), _mm_mul_ps(k, _mm_set1_ps(d)));
}

// ---- coordinate step ----

// Truncation (cvttps2dq gives -2147483648 for out-of-range and NaN lanes) and the clamp
// to 16 bits (signed saturation): u in int16 lanes 0..3, v in lanes 4..7.
inline __m128i coords16(__m128 u, __m128 v) {
    return _mm_packs_epi32(_mm_cvttps_epi32(u), _mm_cvttps_epi32(v));
}
inline __m128i low16(__m128i x) { return _mm_unpacklo_epi16(x, _mm_setzero_si128()); }
inline __m128i high16(__m128i x) { return _mm_unpackhi_epi16(x, _mm_setzero_si128()); }

// Four texels at the given word indices.
inline __m128i gather4(const uint32_t* base, __m128i idx) {
    const uint64_t lo = static_cast<uint64_t>(_mm_cvtsi128_si64(idx));
    const uint64_t hi = static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(idx, idx)));
    const __m128i t0 = _mm_cvtsi32_si128(static_cast<int>(base[static_cast<uint32_t>(lo)]));
    const __m128i t1 = _mm_cvtsi32_si128(static_cast<int>(base[lo >> 32]));
    const __m128i t2 = _mm_cvtsi32_si128(static_cast<int>(base[static_cast<uint32_t>(hi)]));
    const __m128i t3 = _mm_cvtsi32_si128(static_cast<int>(base[hi >> 32]));
    return _mm_unpacklo_epi64(_mm_unpacklo_epi32(t0, t1), _mm_unpacklo_epi32(t2, t3));
}
inline __m128i gather4_bytes(const uint8_t* base, __m128i idx) {
    alignas(16) uint32_t i[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(i), idx);
    return _mm_setr_epi32(base[i[0]], base[i[1]], base[i[2]], base[i[3]]);
}

// Lanes 0 .. left - 1 on, for the last, partial group of a span.
inline __m128i first_lanes(int32_t left) {
    return _mm_cmplt_epi32(_mm_setr_epi32(0, 1, 2, 3), _mm_set1_epi32(left));
}
// Whether whole groups of four words from `first` on, covering n, stay inside the buffer's
// allocation: the last group is then done whole, its extra lanes masked off (they are
// read and written back unchanged).
inline bool group_room(const plexo_buffer& b, int64_t first, int32_t n) {
    return (first + ((static_cast<int64_t>(n) + 3) & ~int64_t(3))) * 4 <= b.size + b.guard_after;
}

inline __m128i select(__m128i mask, __m128i yes, __m128i no) {
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

inline __m128i loadu(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline void storeu(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }

// ---- per-byte formulas on four pixels: widen to 16-bit lanes, compute, pack ----

struct op_copy {
    static __m128i apply(__m128i t, __m128i) { return t; }
    static uint32_t one(uint32_t t, uint32_t) { return t; }
};
struct op_mul {
    static __m128i apply(__m128i t, __m128i d) {
        const __m128i z = _mm_setzero_si128();
        const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(t, z), _mm_unpacklo_epi8(d, z)), 8);
        const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(t, z), _mm_unpackhi_epi8(d, z)), 8);
        return _mm_packus_epi16(lo, hi);
    }
    static uint32_t one(uint32_t t, uint32_t d) { return blend_mul(t, d); }
};
struct op_mulover {
    // (t * d) >> 6 is at most 1016, positive as int16: packus saturates it to 255.
    static __m128i apply(__m128i t, __m128i d) {
        const __m128i z = _mm_setzero_si128();
        const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(t, z), _mm_unpacklo_epi8(d, z)), 6);
        const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(t, z), _mm_unpackhi_epi8(d, z)), 6);
        return _mm_packus_epi16(lo, hi);
    }
    static uint32_t one(uint32_t t, uint32_t d) { return blend_mulover(t, d); }
};
struct op_window {
    // floor((t + d) / 2) per byte: (t & d) + ((t ^ d) >> 1), the shift kept inside each byte.
    static __m128i apply(__m128i t, __m128i d) {
        const __m128i half = _mm_and_si128(_mm_srli_epi32(_mm_xor_si128(t, d), 1), _mm_set1_epi8(0x7F));
        return _mm_add_epi8(_mm_and_si128(t, d), half);
    }
    static uint32_t one(uint32_t t, uint32_t d) { return blend_window(t, d); }
};
struct op_laut {
    static __m128i apply(__m128i t, __m128i d) {
        const __m128i z = _mm_setzero_si128();
        const __m128i tl = _mm_unpacklo_epi8(t, z), th = _mm_unpackhi_epi8(t, z);
        const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_unpacklo_epi8(d, z), _mm_add_epi16(tl, tl)), 2);
        const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_unpackhi_epi8(d, z), _mm_add_epi16(th, th)), 2);
        return _mm_packus_epi16(lo, hi);
    }
    static uint32_t one(uint32_t t, uint32_t d) { return blend_laut(t, d); }
};

}  // namespace plexo::span
