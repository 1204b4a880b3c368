// span_math.h
// Scalar arithmetic shared by the reference and the fast span routines: the float-to-int
// truncation of the coordinate step, the 16-bit clamp, texel addressing, the per-byte
// channel formulas and the buffer checks every routine makes once per span.
//
// !!! The fast forms (routines_sse2.cpp) must agree with these bit for bit; the
// differential tests in tests/unit/raster hold them to it. !!!
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include "plexo_span.h"

namespace plexo::span {

// Truncation toward zero; values outside the signed 32-bit range and NaN give
// -2147483648 (what cvttss2si does), without the undefined behaviour of a plain cast.
inline int32_t trunc_i32(float f) {
    if (f >= -2147483648.0f && f < 2147483648.0f) return static_cast<int32_t>(f);
    return INT32_MIN;
}

inline int32_t clamp16(int32_t v) { return v < -32768 ? -32768 : (v > 32767 ? 32767 : v); }

// 2D routines: column = u modulo 512 (low 9 bits), row = v as unsigned 16 bits (no wrap).
inline uint32_t column2d(int32_t u) { return static_cast<uint32_t>(clamp16(u)) & 511u; }
inline uint32_t row2d(int32_t v) { return static_cast<uint16_t>(clamp16(v)); }
// Font atlas: column = u modulo 256.
inline uint32_t column_font(int32_t u) { return static_cast<uint32_t>(clamp16(u)) & 255u; }

// 3D routines: coordinates in sixteenths; floor(c / 16) mod 512 on both axes.
inline uint32_t texel16(int32_t c) { return (static_cast<uint32_t>(clamp16(c)) & 0x1FF0u) >> 4; }

inline uint32_t rotl1(uint32_t d) { return (d << 1) | (d >> 31); }

// "shaderrumput"'s extra writes, made when the rotated dither word's low bit is set: texel
// t also goes to the pixels 320 and 640 before p and to p's two neighbours. Writes that
// would leave the colour buffer (`pixels` words) are dropped.
inline void rumput_extra_writes(uint32_t* colour, int64_t pixels, int64_t p, uint32_t t) {
    for (int64_t q : {p - 320, p - 640, p - 1, p + 1})
        if (q >= 0 && q < pixels) colour[q] = t;
}

// Texels of this colour are transparent to the keyed 2D routines.
constexpr uint32_t key_colour = 0x00FF00FFu;
// "shaderfont" draws only coverage bytes of at least this value.
constexpr uint32_t font_coverage_min = 50;

inline uint32_t byte_of(uint32_t w, int c) { return (w >> (8 * c)) & 0xFFu; }

// Per-byte formulas, all four bytes alike.
inline uint32_t blend_mul(uint32_t t, uint32_t d) {
    uint32_t r = 0;
    for (int c = 0; c < 4; ++c) r |= ((byte_of(t, c) * byte_of(d, c)) >> 8) << (8 * c);
    return r;
}
inline uint32_t blend_mulover(uint32_t t, uint32_t d) {
    uint32_t r = 0;
    for (int c = 0; c < 4; ++c) {
        uint32_t v = (byte_of(t, c) * byte_of(d, c)) >> 6;
        r |= (v > 255 ? 255 : v) << (8 * c);
    }
    return r;
}
inline uint32_t blend_window(uint32_t t, uint32_t d) {
    uint32_t r = 0;
    for (int c = 0; c < 4; ++c) r |= ((byte_of(t, c) + byte_of(d, c)) >> 1) << (8 * c);
    return r;
}
inline uint32_t blend_laut(uint32_t t, uint32_t d) {
    uint32_t r = 0;
    for (int c = 0; c < 4; ++c) r |= ((byte_of(d, c) + 2 * byte_of(t, c)) >> 2) << (8 * c);
    return r;
}
// a: effective coverage 1..255.
inline uint32_t blend_font(uint32_t colour, uint32_t d, uint32_t a) {
    uint32_t r = 0;
    for (int c = 0; c < 4; ++c)
        r |= (((byte_of(d, c) * (255 - a)) >> 8) + ((byte_of(colour, c) * a) >> 8)) << (8 * c);
    return r;
}

// Opacity outside 0..256 is taken as the nearest end: above 256 is opaque, below 0 invisible.
inline uint32_t font_opacity(uint32_t slot) {
    int32_t o = static_cast<int32_t>(slot);
    return o < 0 ? 0u : (o > 256 ? 256u : static_cast<uint32_t>(o));
}

// ---- buffer checks (once per span) ----

inline uint32_t* words(const plexo_buffer& b) { return reinterpret_cast<uint32_t*>(b.data); }

// Pixels first .. first + count - 1 lie inside the buffer proper.
inline bool holds_span(const plexo_buffer& b, const plexo_span& s) {
    return b.data && s.first >= 0 && (static_cast<int64_t>(s.first) + s.count) * 4 <= b.size;
}
// A depth or accumulation buffer: one 32-bit value per frame pixel, and the span inside.
inline bool holds_frame(const plexo_buffer& b, const plexo_context& ctx, const plexo_span& s) {
    return holds_span(b, s) &&
           static_cast<int64_t>(ctx.frame_width) * ctx.frame_height * 4 <= b.size;
}
// Whole rows of 512 texels the keyed routines may read (rows beyond are skipped).
inline uint32_t texture_rows(const plexo_buffer& b) {
    if (!b.data || b.height <= 0) return 0;
    int64_t rows = b.size / (512 * 4);
    if (rows > b.height) rows = b.height;
    return rows > 65536 ? 65536u : static_cast<uint32_t>(rows);
}
// The 3D routines wrap on both axes and so need the full 512 x 512 texels.
inline bool holds_texture512(const plexo_buffer& b) { return b.data && b.size >= 512 * 512 * 4; }
// Rows of 256 coverage bytes in a font atlas.
inline uint32_t atlas_rows(const plexo_buffer& b) {
    if (!b.data || b.height <= 0) return 0;
    int64_t rows = b.size / 256;
    if (rows > b.height) rows = b.height;
    return rows > 65536 ? 65536u : static_cast<uint32_t>(rows);
}

// Whether the whole allocations of two buffers share any byte. The fast forms hand a
// span to the reference form when a buffer they write overlaps one they read, since
// their reordered loads and stores are only identical for separate buffers.
inline bool overlap(const plexo_buffer& a, const plexo_buffer& b) {
    if (!a.data || !b.data) return false;
    const uint8_t* a0 = a.data - a.guard_before;
    const uint8_t* a1 = a.data + a.size + a.guard_after;
    const uint8_t* b0 = b.data - b.guard_before;
    const uint8_t* b1 = b.data + b.size + b.guard_after;
    return std::less<const uint8_t*>()(a0, b1) && std::less<const uint8_t*>()(b0, a1);
}

// "shaderprewindow" reads words p + {0, 1, 2, s, s + 1, 2s, 2s + 2} for every pixel p of
// the span; all of them must lie inside the colour buffer's allocation (guard rows included).
inline bool prewindow_reads_inside(const plexo_buffer& b, const plexo_span& sp, int64_t s) {
    int64_t lo = 0, hi = 2;
    if (s < lo) lo = s;
    if (2 * s < lo) lo = 2 * s;
    if (s + 1 > hi) hi = s + 1;
    if (2 * s + 2 > hi) hi = 2 * s + 2;
    const int64_t first = (sp.first + lo) * 4;
    const int64_t last = (static_cast<int64_t>(sp.first) + sp.count - 1 + hi) * 4 + 4;
    return first >= -b.guard_before && last <= b.size + b.guard_after;
}

}  // namespace plexo::span
