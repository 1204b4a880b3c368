// dither_bits.h
// Which dither bit each passing pixel of a group takes, for the fast forms of
// "shaderkristal" and "shaderrumput" (data only, so that the AVX2 file may share it):
// the j-th passing pixel of a group takes bit 31 - j of the dither word, as the word is
// rotated by one for each passing pixel in turn. Everything here has internal linkage:
// the AVX2 file's copies are its own (routines_avx2.h says why that matters).
#pragma once

#include <cstdint>

namespace plexo::span {
namespace {

struct dither_lanes {
    // lane[(m << 4) | top][j]: the bit lane j takes (0 where it does not pass), for the
    // passing lanes m (bit j: lane j) and the word's top four bits `top`.
    alignas(16) int32_t lane[256][4];
};

constexpr dither_lanes make_dither_lanes() {
    dither_lanes t{};
    for (int m = 0; m < 16; ++m)
        for (int top = 0; top < 16; ++top) {
            int rank = 0;
            for (int j = 0; j < 4; ++j) {
                int b = 0;
                if (m & (1 << j)) b = (top >> (3 - rank++)) & 1;
                t.lane[(m << 4) | top][j] = b;
            }
        }
    return t;
}

constexpr dither_lanes dither_table = make_dither_lanes();

// The word after the passing pixels of a group with pass mask m (four bits): rotated left
// by their number.
constexpr uint32_t dither_after(uint32_t word, int m) {
    const int r = static_cast<int>((0x4332322132212110ull >> (4 * m)) & 15);  // bits set in m
    return (word << r) | (word >> ((32 - r) & 31));
}

// For groups of eight (the AVX2 kernels): rank[m][j], how many lanes below j pass, for
// the passing lanes m (bit j: lane j); passing lane j takes bit 31 - rank[m][j] of the
// word. passing[m]: their number, by which the word rotates.
struct dither_ranks {
    alignas(8) uint8_t rank[256][8];
    uint8_t passing[256];
};

constexpr dither_ranks make_dither_ranks() {
    dither_ranks t{};
    for (int m = 0; m < 256; ++m) {
        int below = 0;
        for (int j = 0; j < 8; ++j) {
            t.rank[m][j] = static_cast<uint8_t>(below);
            below += (m >> j) & 1;
        }
        t.passing[m] = static_cast<uint8_t>(below);
    }
    return t;
}

constexpr dither_ranks dither_rank_table = make_dither_ranks();

}  // namespace
}  // namespace plexo::span
