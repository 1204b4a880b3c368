// span_sse2.h
// SSE2 building blocks of the fast span routines: the walks that hand a span's lanes to a
// routine four pixels at a time (the running sum, or exact progressions computed across
// pixels), the unit-step test, the coordinate step on four lanes, and the per-byte
// formulas on four pixels at once.
#pragma once

#include <emmintrin.h>
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>
#include "shading/routines_avx2.h"
#include "shading/span_math.h"

namespace plexo::span {

// ---- lanes ----

// Lanes 0 .. left - 1 on, for a partial group of four.
inline __m128i first_lanes(int32_t left) {
    return _mm_cmplt_epi32(_mm_setr_epi32(0, 1, 2, 3), _mm_set1_epi32(left));
}

// Which lane of set A a routine reads, and at which point of the running sum: offset 0 is
// the value at pixel k, offset 1 the value after that pixel's step (the 3D routines read
// u and v after it).
struct lane_pick {
    int index;
    int offset;
};

// Lane `index` of four consecutive pixels' lane vectors.
template <int index>
inline __m128 lane_of(__m128 a0, __m128 a1, __m128 a2, __m128 a3) {
    if constexpr (index == 0) return _mm_movelh_ps(_mm_unpacklo_ps(a0, a1), _mm_unpacklo_ps(a2, a3));
    else if constexpr (index == 1) return _mm_movehl_ps(_mm_unpacklo_ps(a2, a3), _mm_unpacklo_ps(a0, a1));
    else if constexpr (index == 2) return _mm_movelh_ps(_mm_unpackhi_ps(a0, a1), _mm_unpackhi_ps(a2, a3));
    else return _mm_movehl_ps(_mm_unpackhi_ps(a2, a3), _mm_unpackhi_ps(a0, a1));
}

// Hands the pixels of a span to w in groups of four, with the lanes w reads (W::pick) from
// the running sum: one vector addition per pixel, in the reference's order, so every value
// is the reference's bit for bit. w.group(k, v, on) does pixels k .. k + 3 with v[l] the
// values of lane l and `on` the lanes to draw, w.one(k, v) a single pixel. A last group of
// fewer than four is only done whole when `room` says its words lie inside the buffers'
// allocations.
template <class W>
inline void walk_running(W& w, const plexo_span* sp, bool room) {
    constexpr int L = W::lanes;
    const int32_t n = sp->count;
    __m128 acc = _mm_load_ps(sp->start);
    const __m128 step = _mm_load_ps(sp->step);
    const __m128i all = _mm_set1_epi32(-1);
    auto lanes = [&](__m128 p0, __m128 p1, __m128 p2, __m128 p3, __m128 p4, __m128* v) {
        [&]<int... l>(std::integer_sequence<int, l...>) {
            ((v[l] = W::pick[l].offset ? lane_of<W::pick[l].index>(p1, p2, p3, p4)
                                       : lane_of<W::pick[l].index>(p0, p1, p2, p3)),
             ...);
        }(std::make_integer_sequence<int, L>{});
    };
    int32_t k = 0;
    for (; k + 4 <= n; k += 4) {
        const __m128 p0 = acc, p1 = _mm_add_ps(p0, step), p2 = _mm_add_ps(p1, step), p3 = _mm_add_ps(p2, step);
        acc = _mm_add_ps(p3, step);
        __m128 v[L];
        lanes(p0, p1, p2, p3, acc, v);
        w.group(k, v, all);
    }
    if (k == n) return;
    alignas(16) float a[5][4];
    _mm_store_ps(a[0], acc);
    for (int j = 1; j < 5; ++j) _mm_store_ps(a[j], _mm_add_ps(_mm_load_ps(a[j - 1]), step));
    if (room) {
        __m128 v[L];
        lanes(_mm_load_ps(a[0]), _mm_load_ps(a[1]), _mm_load_ps(a[2]), _mm_load_ps(a[3]), _mm_load_ps(a[4]), v);
        w.group(k, v, first_lanes(n - k));
        return;
    }
    for (int32_t j = 0; k + j < n; ++j) {
        float v[L];
        for (int l = 0; l < L; ++l) v[l] = a[j + W::pick[l].offset][W::pick[l].index];
        w.one(k + j, v);
    }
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

// The walk of walk_running for spans whose lanes are all exact progressions
// (exact_progression over the span): the values are a0 + k * d, four pixels rising by 4d
// at a time, with no chain of additions from pixel to pixel.
template <class W>
inline void walk_exact(W& w, const plexo_span* sp, bool room) {
    constexpr int L = W::lanes;
    const int32_t n = sp->count;
    const __m128 k4 = _mm_setr_ps(0, 1, 2, 3);
    __m128 v[L], d4[L];
    for (int l = 0; l < L; ++l) {
        const lane_pick pk = W::pick[l];
        const __m128 d = _mm_set1_ps(sp->step[pk.index]);
        v[l] = _mm_add_ps(_mm_set1_ps(sp->start[pk.index]),
                          _mm_mul_ps(_mm_add_ps(k4, _mm_set1_ps(static_cast<float>(pk.offset))), d));
        d4[l] = _mm_mul_ps(d, _mm_set1_ps(4.0f));
    }
    const __m128i all = _mm_set1_epi32(-1);
    int32_t k = 0;
    for (; k + 4 <= n; k += 4) {
        w.group(k, v, all);
        for (int l = 0; l < L; ++l) v[l] = _mm_add_ps(v[l], d4[l]);
    }
    if (k == n) return;
    if (room) return w.group(k, v, first_lanes(n - k));
    alignas(16) float a[L][4];
    for (int l = 0; l < L; ++l) _mm_store_ps(a[l], v[l]);
    for (int32_t j = 0; k + j < n; ++j) {
        float vj[L];
        for (int l = 0; l < L; ++l) vj[l] = a[l][j];
        w.one(k + j, vj);
    }
}

// One past the last word of q's pixels rounded up to a group of four, or of eight: what a
// group done whole with its lanes past the span off touches.
inline int64_t end_of_fours(const plexo_span& q) { return q.first + ((static_cast<int64_t>(q.count) + 3) & ~int64_t(3)); }
inline int64_t end_of_eights(const plexo_span& q) { return q.first + ((static_cast<int64_t>(q.count) + 7) & ~int64_t(7)); }

// Spans shorter than this take walk_running without the exactness tests: its chain costs
// little there.
constexpr int32_t exact_min_count = 16;

// Whether every lane w reads is an exact progression over the span.
template <class W>
inline bool lanes_exact(const plexo_span* sp) {
    if (sp->count < exact_min_count) return false;
    // First from the steps alone, cheaply: a step of b significant bits (m * 2^e, m odd)
    // is at least 2^(e + b - 1), and n of them must stay below 2^(24 + e). (Turning a span
    // away here is always safe: the running sum is the reference's own order.)
    for (int l = 0; l < W::lanes; ++l) {
        const uint32_t bits = std::bit_cast<uint32_t>(sp->step[W::pick[l].index]);
        if ((bits << 1) == 0) continue;  // +0 or -0
        const int b = 24 - std::countr_zero((bits & 0x7FFFFFu) | 0x800000u);
        if (static_cast<uint64_t>(sp->count) >> (25 - b)) return false;
    }
    for (int l = 0; l < W::lanes; ++l)
        if (!exact_progression(sp->start[W::pick[l].index], sp->step[W::pick[l].index], sp->count)) return false;
    return true;
}

// The lanes w reads, the exact way when it holds for the span, else the running sum.
template <class W>
inline void walk_lanes(W& w, const plexo_span* sp, bool room) {
    if (lanes_exact<W>(sp)) walk_exact(w, sp, room);
    else walk_running(w, sp, room);
}

// ---- running sums of several spans at once ----

// The running sum is one dependent addition per pixel: a span alone waits on its latency.
// The spans of a batch are independent chains, so chains_ahead computes the lanes w reads
// for up to eight spans together (one AVX2 vector holds the same lane of eight spans; sixteen
// spans in two vectors for a walker of one lane),
// stores them as one row per lane and span, and the routine then draws each span in its
// turn from its rows (walk_rows: whole groups of eight through the AVX2 kernels), in the
// batch's order, with every value the reference's bit for bit: the same additions in the
// same order, only interleaved with other spans'. On the SSE2 baseline the stores and
// loads of the rows cost what the shorter chain saves (measured), so spans keep walk_lanes.
constexpr int chain_spans = 8;
constexpr int32_t chain_capacity = 384;          // pixels per row; longer spans take walk_running
constexpr int32_t chain_stride = chain_capacity + 8;  // floats from row to row (not a power of two)
constexpr int chain_window = 12;                 // spans of the batch looked at for a group of eight
// Shorter spans take walk_running: below about 40 pixels the group's set-up (lanes gathered,
// rows stored and read back) costs more than the chain saves (measured on 40-pixel triangles).
constexpr int32_t chain_shortest = 40;

template <class W>
struct chains_ahead {
    static constexpr int L = W::lanes;
    // Spans held at once: with one lane, two vectors of eight, so that two chains of
    // additions run side by side (one alone waits on its latency).
    static constexpr int S = L == 1 ? 2 * chain_spans : chain_spans;
    static constexpr int window = chain_window - chain_spans + S;  // spans looked at for a group of S
    const plexo_span* begin = nullptr;  // the batch; empty: every span takes its own walk
    const plexo_span* end = nullptr;
    const plexo_span* held[S];
    int held_count = 0;
    int next = 0;  // the held span drawn next
    alignas(32) float rows[L * S][chain_stride];

    // A batch of count spans from sp; with avx2 false, none is made ahead.
    void batch(const plexo_span* sp, int32_t count, bool avx2) {
        begin = sp;
        end = avx2 ? sp + count : sp;
        held_count = next = 0;
    }

    // The rows of lanes for span sp (row[l] for lane W::pick[l], values for the pixels up to
    // a multiple of eight): found from the group made for an earlier span, or made now for
    // sp and the next spans of the batch that `runs` says take the running sum. False where
    // sp stands alone (no other span to run with, or too long): walk_running serves it as
    // well. Spans must be asked for in the batch's order.
    template <class Runs>
    bool rows_for(const plexo_span* sp, Runs runs, const float* (&row)[L]) {
        if (holds(sp)) return take(next++, row);
        if (sp < begin || sp >= end || sp->count > chain_capacity || sp->count < chain_shortest) return false;
        held[0] = sp;
        held_count = 1;
        const plexo_span* stop = std::min(end, sp + window);
        for (const plexo_span* q = sp + 1; q < stop && held_count < S; ++q)
            if (q->count <= chain_capacity && q->count >= chain_shortest && runs(*q)) held[held_count++] = q;
        if (held_count == 1) {
            held_count = 0;
            return false;
        }
        fill();
        next = 1;
        return take(0, row);
    }
    // Holds the spans from sp on, up to eight, that follow one another in the batch and that
    // `takes` accepts, for the caller to make their values into the rows' storage and draw
    // them from there. Returns how many, or 0 where fewer than two would run together.
    template <class Takes>
    int hold_run(const plexo_span* sp, Takes takes) {
        held_count = next = 0;
        int m = 0;
        for (const plexo_span* q = sp; q < end && m < chain_spans && q->count <= chain_capacity && takes(*q); ++q)
            held[m++] = q;
        if (m < 2) return 0;
        held_count = next = m;
        return m;
    }
    // The held spans' words, and their lanes for a kernel that reads them itself, with the
    // rows' storage as its index (inside and limit for the caller to set).
    avx2::chained_spans group() const {
        avx2::chained_spans g;  // only the held spans' words are set (not a memset of all eight)
        g.index = reinterpret_cast<const int32_t*>(&rows[0][0]);
        g.inside = false;
        g.limit = 0;
        g.m = held_count;
        for (int j = 0; j < held_count; ++j) {
            g.first[j] = held[j]->first;
            g.count[j] = held[j]->count;
            g.start[j] = held[j]->start;
            g.step[j] = held[j]->step;
        }
        return g;
    }
    bool take(int j, const float* (&row)[L]) {
        for (int l = 0; l < L; ++l) row[l] = rows[l * S + j];
        return true;
    }
    // The rows' storage for a caller that makes rows of its own there (chain_rows, with
    // chain_stride): a group made ahead is dropped, its rows being overwritten.
    float* own_rows() {
        held_count = next = 0;
        return &rows[0][0];
    }
    // Whether sp is the next span of the group made ahead.
    bool holds(const plexo_span* sp) const { return next < held_count && held[next] == sp; }

    // The held spans' lanes (absent spans run a zero chain): each lane vector holds eight
    // spans' values at one pixel, transposed into the spans' rows (avx2::chain_rows, which
    // takes sixteen spans of one lane as two lanes of eight).
    void fill() {
        int32_t len = 0;
        for (int j = 0; j < held_count; ++j) len = std::max(len, held[j]->count);
        len = (len + 7) & ~7;
        alignas(32) float x[L][S] = {}, d[L][S] = {};
        for (int l = 0; l < L; ++l)
            for (int j = 0; j < held_count; ++j) {
                d[l][j] = held[j]->step[W::pick[l].index];
                x[l][j] = held[j]->start[W::pick[l].index];
                if (W::pick[l].offset) x[l][j] += d[l][j];  // the value after the pixel's step
            }
        avx2::chain_rows(&x[0][0], &d[0][0], L * S / chain_spans, len, &rows[0][0], chain_stride);
    }
};

// Fetches the cache lines of words first .. first + count - 1 of `base` ahead of their use:
// the next span of a polygon lies a frame row below, where no hardware prefetcher looks.
inline void prefetch_span(const void* base, const plexo_span& sp) {
    const char* p = static_cast<const char*>(base) + static_cast<int64_t>(sp.first) * 4;
    const char* e = p + static_cast<int64_t>(sp.count) * 4;
    for (; p < e; p += 64) _mm_prefetch(p, _MM_HINT_T0);
    _mm_prefetch(e - 1, _MM_HINT_T0);
}

// walk_running's calls with the lanes read from rows made by chains_ahead; room: words from
// the span's first pixel to the nearest end of the allocations it writes. A walker with
// wide_rows(row, n, whole) first does the pixels it returns the count of (from 0; whole:
// a last group of eight may be done whole).
template <class W>
inline void walk_rows(W& w, const float* const* row, int32_t n, int64_t room) {
    constexpr int L = W::lanes;
    const __m128i all = _mm_set1_epi32(-1);
    __m128 v[L];
    int32_t k = 0;
    if constexpr (requires { w.wide_rows(row, n, true); }) k = w.wide_rows(row, n, ((n + 7) & ~7) <= room);
    if (k >= n) return;
    for (; k + 4 <= n; k += 4) {
        for (int l = 0; l < L; ++l) v[l] = _mm_load_ps(row[l] + k);
        w.group(k, v, all);
    }
    if (k == n) return;
    if (((n + 3) & ~3) <= room) {
        for (int l = 0; l < L; ++l) v[l] = _mm_load_ps(row[l] + k);
        return w.group(k, v, first_lanes(n - k));
    }
    for (; k < n; ++k) {
        float vk[L];
        for (int l = 0; l < L; ++l) vk[l] = row[l][k];
        w.one(k, vk);
    }
}

// walk_lanes for a span of a batch (room as for walk_rows): from the rows of the group made
// ahead that holds it, or the exact way where that holds, or from rows made now with the
// next spans of the batch that take the running sum (runs, which need not test exactness:
// a span of the group reads the running sum, which an exact progression equals), or
// walk_running.
template <class W, class Runs>
inline void walk_chained(W& w, chains_ahead<W>& ahead, const plexo_span& sp, int64_t room, Runs runs) {
    const bool room4 = end_of_fours(sp) - sp.first <= room;
    if (!ahead.holds(&sp) && lanes_exact<W>(&sp)) {
        if constexpr (requires { w.wide_exact(sp, true); })
            if (w.wide_exact(sp, end_of_eights(sp) - sp.first <= room)) return;
        return walk_exact(w, &sp, room4);
    }
    const float* row[W::lanes];
    if (ahead.rows_for(&sp, runs, row)) return walk_rows(w, row, sp.count, room);
    walk_running(w, &sp, room4);
}

// trunc_i32 in one instruction: cvttss2si gives -2147483648 for out-of-range and NaN too.
inline int32_t trunc_sse(float f) { return _mm_cvttss_si32(_mm_set_ss(f)); }
// clamp16 of trunc_i32 as an unsigned 16-bit number (row2d): signed saturation does the clamp.
inline uint32_t row_sse(float v) {
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_packs_epi32(_mm_cvttps_epi32(_mm_set_ss(v)), _mm_setzero_si128()))) & 0xFFFFu;
}

// Whether trunc(u0 + k) = trunc(u0) + k for every k < n, all inside the 16-bit clamp:
// a step of exactly one from a whole number u0 (every u0 + k is then a float exactly).
// t0 := trunc(u0). Sprites and glyphs drawn at their texture's size give such spans.
// (A NaN or out-of-range u0 truncates to -2147483648, which fails the range test; -0.0
// is left to the other paths.)
inline bool unit_columns(float u0, float du, int32_t n, int32_t& t0) {
    t0 = trunc_sse(u0);
    return std::bit_cast<uint32_t>(du) == 0x3F800000u &&
           std::bit_cast<uint32_t>(static_cast<float>(t0)) == std::bit_cast<uint32_t>(u0) && t0 >= -32768 &&
           static_cast<int64_t>(t0) + n <= 32768;
}
// A step of +0 or -0: the lane keeps its value's truncation over the whole span.
inline bool zero_step(float d) { return (std::bit_cast<uint32_t>(d) << 1) == 0; }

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

// 0xFF bytes then 0x00 bytes: sixteen bytes loaded from prefix_bytes + 16 - m have the
// first m (0..16) on.
alignas(16) inline constexpr uint8_t prefix_bytes[32] = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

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
