// fixed.h
// The rasteriser's fixed-point positions: x in 16.16 (pixels * 65536), y in 28.4
// (pixels * 16). The renderer's clip fields, the vertices of every polygon, and the
// sprites, glyphs and window cells that become polygons all use these forms.
//
// How the rasteriser steps them (core/raster.cpp):
// - An edge from A down to B is set up at 15/16 of the first pixel row below A: the
//   prestep is FRAC = 15 - (A.y mod 16) sixteenths of a row, x += (FRAC * XS) >> 4, with
//   XS = DX * 16 / DY the x step per row. Rows are then whole steps of XS.
// - Products of a fixed value and a step are taken in 64 bits. The 32-bit products of the
//   original overflow for edges that start far above the clip (XS * SKIP) or are nearly
//   horizontal (FRAC * XS), and give the same values wherever they do not.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace plexo {

constexpr int x_frac_bits = 16;  // x: 16.16
constexpr int y_frac_bits = 4;   // y: 28.4

// Whole-pixel positions whose fixed-point forms fit 32 bits.
constexpr int32_t x_pixel_min = std::numeric_limits<int32_t>::min() >> x_frac_bits;  // -32768
constexpr int32_t x_pixel_max = std::numeric_limits<int32_t>::max() >> x_frac_bits;  // 32767
constexpr int32_t y_pixel_min = std::numeric_limits<int32_t>::min() >> y_frac_bits;  // -134217728
constexpr int32_t y_pixel_max = std::numeric_limits<int32_t>::max() >> y_frac_bits;  // 134217727

// Whole pixels to fixed point: exact inside the pixel ranges above; outside them the
// 32-bit word wraps (callers check the range first).
constexpr int32_t x_fixed(int32_t px) { return static_cast<int32_t>(static_cast<uint32_t>(px) << x_frac_bits); }
constexpr int32_t y_fixed(int32_t py) { return static_cast<int32_t>(static_cast<uint32_t>(py) << y_frac_bits); }

// The pixel column / row a fixed-point value lies in (the floor of the pixel position).
constexpr int64_t column_of(int64_t x) { return x >> x_frac_bits; }
constexpr int64_t row_of(int64_t y) { return y >> y_frac_bits; }

// Script numbers (the positions of draw_poly and draw_mesh) to fixed point:
// round(v * scale) to nearest, ties to even (the default rounding mode). False when v is
// not finite or the result does not fit int32. scale is x_number.scale or y_number.scale.
inline bool position_to_fixed(double v, double scale, int32_t& out) {
    // v * scale is exact (scale is a power of two) unless it overflows to infinity.
    const double r = std::nearbyint(v * scale);
    if (!(r >= -2147483648.0 && r <= 2147483647.0)) return false;  // NaN fails too
    out = static_cast<int32_t>(r);
    return true;
}

// A number axis: the scale into fixed point and, for errors, the range that fits 32 bits.
struct number_axis {
    double scale;
    const char* range;
};
constexpr number_axis x_number{double(1 << x_frac_bits), "[-32768, 32768)"};
constexpr number_axis y_number{double(1 << y_frac_bits), "[-134217728, 134217728)"};

}  // namespace plexo
