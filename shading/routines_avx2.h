// routines_avx2.h
// AVX2 kernels of the fast span routines (routines_sse2.cpp), eight pixels at a time where
// the SSE2 forms do four: the keyed 2D routines' runs of consecutive texels, "shaderfont"'s
// runs of consecutive coverage bytes, "shaderprewindow"'s spans, and the running sums of
// several arbitrary-step spans with the pixels drawn from them (keyed, font, depth). A
// drawer chooses them once per draw (fast_simd), never per pixel; they give the SSE2
// forms' results bit for bit, which the differential tests check with each level forced
// in turn.
//
// routines_avx2.cpp is compiled with -mavx2 and shares no inline function or template
// with the rest of the program (one compiled with AVX2 could be the copy every file links).
#pragma once

#include <cstdint>

#include "plexo_span.h"  // the span record only (C, no inline functions)

namespace plexo {

// The widest instructions the fast forms use.
enum class simd_level { sse2, avx2 };

// The level the fast forms use now: AVX2 where the processor (and the system) has it,
// unless set_fast_simd chose a lower one.
simd_level fast_simd();
// For tests and benchmarks: use at most `level` (a level the processor lacks is not taken).
void set_fast_simd(simd_level level);

namespace avx2 {

// The per-byte formula of a keyed routine.
enum class keyed_op { copy, mul, mulover, window };

// The keyed routines' run of m consecutive texels t onto m consecutive pixels d, as
// keyed_run in routines_sse2.cpp: a last group is done whole, its extra lanes masked off,
// when the words it touches lie inside both allocations (d_room pixels from d, texels up
// to t_end), else pixel by pixel.
void keyed_run(keyed_op op, uint32_t* d, const uint32_t* t, int32_t m, int64_t d_room, const uint32_t* t_end);

// keyed_run for `rows` rows of m texels in order: t[r] onto d[r], the caller making sure
// that (m + 7) & ~7 words from each lie inside their allocations.
void keyed_rows(keyed_op op, uint32_t* const* d, const uint32_t* const* t, int32_t rows, int32_t m);
// keyed_rows for the rows d + r * d_stride, t + r * t_stride (in words).
void keyed_block(keyed_op op, uint32_t* d, int64_t d_stride, const uint32_t* t, int64_t t_stride, int32_t rows,
                 int32_t m);

// The kernels below draw pixels 0 .. n - 1 of a span from the values its running sums give
// them (rows that hold them for n rounded up to eight pixels), eight at a time; the last
// group of fewer than eight is drawn whole, its lanes past n off, when `whole` says that
// its words lie inside the allocations, and left to the caller otherwise. They return the
// pixels done (n, or n rounded down to a multiple of eight).

// The keyed routines at texel coordinates u[k], v[k] (the running sums, any values), as
// keyed4 in routines_sse2.cpp: column trunc(u) mod 512 and row trunc(v) after the 16-bit
// clamp, rows from `rows` (1 to 65536) on left alone, key texels left alone.
int32_t keyed_coords(keyed_op op, uint32_t* d, const uint32_t* tex, uint32_t rows, const float* u, const float* v,
                     int32_t n, bool whole);

// The depth-tested routines without a dither word, whose pixels the AVX2 kernel draws.
enum class depth_op { normal, laut, flat };

// A depth-tested span, colour and depth at its first pixel, from the depth values z[k] and
// the texel coordinates u[k], v[k] in sixteenths (the running sums after the pixel's step;
// "shaderflat" reads z only), as depth4 in routines_sse2.cpp: pixel k is drawn where
// trunc(z[k]) is below depth[k].
int32_t depth_coords(depth_op op, uint32_t* colour, int32_t* depth, const uint32_t* tex, uint32_t flat, const float* z,
                     const float* u, const float* v, int32_t n, bool whole);

// Up to eight spans of a keyed routine whose texel indices keyed_index_rows made together
// (pixel k of span j at index[k * 8 + j]), up to sixteen of "shaderflat" whose depths
// chain_rows made (flat_spans), or up to sixteen of "shaderkristal" or "shaderrumput"
// (kristal_spans, rumput_spans), to be drawn one after another in that order: span j covers
// words first[j] .. first[j] + count[j] - 1 (count at least 1) of the colour buffer (and
// the depth buffer), and the words up to count[j] rounded up to eight lie inside their
// allocations.
constexpr int chained_most = 16;
struct chained_spans {
    const int32_t* index;
    uint32_t limit;  // the texture's rows * 512: indices from it on (unsigned) are of rows outside
    bool inside;     // keyed_index_rows's answer: every index of the spans' pixels is below limit
    int m;
    int64_t first[chained_most];
    int32_t count[chained_most];
    const float* start[chained_most];  // the spans' lanes, as plexo_span
    const float* step[chained_most];
};

// The running sums of u and v (lanes 1 and 2) of the spans of g at once, eight lanes wide,
// each pixel's pair turned into its texel index as keyed_coords does (row * 512 + column,
// the row unsigned after the 16-bit clamp), for a texture of at most 32768 rows: a row
// from 32768 on (v below 0) lies outside it and comes out as an index of 2^31 or more.
// Pixel k of span j goes to out[k * 8 + j], as the sums of the spans at one pixel come (no
// transposition), for k up to the longest count rounded up to eight, and 0 for the pixels
// from count[j] on. Returns whether every index of the spans' pixels is below g.limit
// (g.index and g.inside are not read).
bool keyed_index_rows(const chained_spans& g, int32_t* out);
// The keyed routines (keyed_coords) over every span of such a group, in order.
void keyed_spans(keyed_op op, uint32_t* colour, const uint32_t* tex, const chained_spans& g);

// "shaderflat" over every span of such a group, in order, span j's depth at pixel k from
// rows[j * stride + k] (chain_rows's rows, made up to its count rounded up to eight).
void flat_spans(uint32_t* colour, int32_t* depth, uint32_t flat, const chained_spans& g, const float* rows,
                int64_t stride);

// Two neighbouring spans of a batch, sp[i] and sp[i + 1], of a depth-tested routine: the
// first na pixels of the one (at least 1) and the first nb of the other (0: not drawn).
struct span_pair {
    int32_t i, na, nb;
};
// "shadernormal" and "shaderlaut" (op normal or laut, as depth_coords; "shaderflat" draws
// in groups, flat_spans) over n such pairs of the spans sp, in order, the two spans of
// each walked together: their running sums advance side by side, so that the two chains
// of additions overlap; pixel k of each from its own running sum, z after k steps, u and
// v after k + 1. The words up to each count rounded up to eight lie inside the
// allocations of colour and depth, and the two spans' share none. The spans are read in
// place and a batch's pairs drawn several to a call: a record of each pair's lanes and a
// call per pair cost 2% more of shadernormal's instructions (measured).
void depth_running(depth_op op, uint32_t* colour, int32_t* depth, const uint32_t* tex, uint32_t flat,
                   const plexo_span* sp, const span_pair* pairs, int n);

// The depth-tested routines (depth_coords) over a span of n pixels whose lanes the caller
// has found exact progressions (start and step as plexo_span): pixel k from start + k *
// step, z at the pixel, u and v one step on. The words up to n rounded up to eight lie
// inside the allocations.
void depth_exact(depth_op op, uint32_t* colour, int32_t* depth, const uint32_t* tex, uint32_t flat, const float* start,
                 const float* step, int32_t n);

// The pixels of a span of n at depth z all along up to and with the last one whose depth
// passes the test (trunc(z) below depth[k]), 0 where none does; found from the span's end,
// so that a span seen at its end costs one group of eight. The words up to n rounded up to
// eight lie inside the depth buffer's allocation.
int32_t depth_reach(const int32_t* depth, float z, int32_t n);

// "shaderkristal" over a span of n pixels (colour, depth and accumulation at its first),
// from its lanes' start and step (as plexo_span): the running sum, or with `exact` (the
// caller has found its lanes exact progressions) the values start + k * step; the dither
// word as the pixels take it. The words up to n rounded up to eight lie inside the
// allocations.
void kristal_span(uint32_t* colour, int32_t* depth, uint32_t* acc, const uint32_t* tex, const float* start,
                  const float* step, int32_t n, bool exact, uint32_t& dither);

// "shaderrumput" over a span of n pixels from word `first` of the colour buffer (`pixels`
// words) and the depth buffer, its lanes as kristal_span's; its spilled writes outside the
// buffer dropped. The words up to n rounded up to eight lie inside the allocations.
void rumput_span(uint32_t* colour, int64_t pixels, int32_t* depth, const uint32_t* tex, int64_t first,
                 const float* start, const float* step, int32_t n, bool exact, uint32_t& dither);

// "shaderkristal" and "shaderrumput" over the spans of g, one after another in order,
// each as kristal_span and rumput_span draw it from its running sum (exact false), its
// lanes through g.start and g.step; the dither word as the pixels take it.
void kristal_spans(uint32_t* colour, int32_t* depth, uint32_t* acc, const uint32_t* tex, const chained_spans& g,
                   uint32_t& dither);
void rumput_spans(uint32_t* colour, int64_t pixels, int32_t* depth, const uint32_t* tex, const chained_spans& g,
                  uint32_t& dither);

// The running sums of eight spans at once: for lane l < lanes (1 to 3), x[l * 8 + j] and
// d[l * 8 + j] are span j's first value and step; row l * 8 + j (rows + (l * 8 + j) * stride)
// gets the values of pixels 0 .. len - 1 (len a multiple of eight), each the previous plus
// the step in float32, as the reference's running sum.
void chain_rows(const float* x, const float* d, int lanes, int32_t len, float* rows, int64_t stride);

// "shaderfont" at coordinates u[k], v[k] (the running sums, any values), as font4 in
// routines_sse2.cpp: column trunc(u) mod 256 and row trunc(v) after the 16-bit clamp, rows
// from `rows` (1 to 65536) on counting as no coverage. opacity is 1..256, colour the
// drawing colour.
int32_t font_coords(uint32_t* d, const uint8_t* atlas, uint32_t rows, const float* u, const float* v, int32_t n,
                    bool whole, uint32_t opacity, uint32_t colour);

// "shaderfont"'s unit path over n pixels: coverage bytes c onto pixels d, sixteen at a
// time; the caller makes sure that the bytes and pixels up to (n + 15) & ~15 lie inside the
// atlas's and the colour buffer's allocations. opacity is 1..256, colour the drawing colour.
void font_unit(uint32_t* d, const uint8_t* c, int32_t n, uint32_t opacity, uint32_t colour);
// font_unit for `rows` rows of n pixels in order: coverage bytes c[r] onto pixels d[r],
// the constants made once.
void font_rows(uint32_t* const* d, const uint8_t* const* c, int32_t rows, int32_t n, uint32_t opacity,
               uint32_t colour);
// font_rows for the rows d + r * d_stride (in pixels), c + r * c_stride (in bytes).
void font_block(uint32_t* d, int64_t d_stride, const uint8_t* c, int64_t c_stride, int32_t rows, int32_t n,
                uint32_t opacity, uint32_t colour);

// "shaderprewindow" over the first n & ~7 of n pixels from p (row stride s >= 0, in words),
// eight at a time, in the pixels' order; returns how many it did (the caller does the rest).
// Each pixel becomes the per-byte sum of words p, p + 1, p + s, p + s + 1, p + 2, p + 2s and
// twice p + 2s + 2, over 8. The caller makes sure that every word read lies inside the
// allocation.
int64_t prewindow_run(uint32_t* p, int64_t n, int64_t s);

}  // namespace avx2
}  // namespace plexo
