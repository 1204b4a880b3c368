// convert.cpp
// Row converters and their selection table.
#include "display/convert.h"

#include <cstring>

#include "core/bulk.h"
#include "core/pool.h"

namespace plexo {

namespace {

struct converter_row {
    uint32_t bits, red_mask, green_mask, blue_mask;
    row_converter routine;
};

// Keyed on storage bits and the three colour masks; an alpha mask is not compared.
constexpr converter_row converter_table[] = {
    {32, 0x00FF0000, 0x0000FF00, 0x000000FF, convert_row_copy},
    {32, 0x000000FF, 0x0000FF00, 0x00FF0000, convert_row_swap_rb},
    {24, 0xFF0000, 0x00FF00, 0x0000FF, convert_row_none_rgb24},
    {24, 0x0000FF, 0x00FF00, 0xFF0000, convert_row_none_bgr24},
    {16, 0xF800, 0x07E0, 0x001F, convert_row_none_rgb565},
    {16, 0x001F, 0x07E0, 0xF800, convert_row_none_bgr565},
    {16, 0x7C00, 0x03E0, 0x001F, convert_row_none_rgb555},
    {16, 0x001F, 0x03E0, 0x7C00, convert_row_none_bgr555},
};

}  // namespace

row_converter select_row_converter(uint32_t bits, uint32_t red_mask, uint32_t green_mask,
                                   uint32_t blue_mask) {
    for (const converter_row& row : converter_table)
        if (row.bits == bits && row.red_mask == red_mask && row.green_mask == green_mask &&
            row.blue_mask == blue_mask)
            return row.routine;
    return nullptr;
}

// The engine's vector copy where the row is word-aligned (every 32-bit surface's is): the C
// library's memcpy is several times slower on some processors when the destination lies a
// few bytes past the source modulo 4096, as a surface row and a frame row can.
void convert_row_copy(const uint32_t* source, uint8_t* destination, int32_t count) {
    if (reinterpret_cast<uintptr_t>(destination) % 4 == 0)
        copy_pixels(reinterpret_cast<uint32_t*>(destination), source, count);
    else
        copy_words(source, destination, count);
}

void convert_row_swap_rb(const uint32_t* source, uint8_t* destination, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t p = source[i];
        const uint32_t q = ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
        std::memcpy(destination + 4 * static_cast<int64_t>(i), &q, 4);  // rows need not be aligned
    }
}

// The 24- and 16-bit rows transfer nothing; each format keeps a routine of its own.
void convert_row_none_rgb24(const uint32_t*, uint8_t*, int32_t) {}
void convert_row_none_bgr24(const uint32_t*, uint8_t*, int32_t) {}
void convert_row_none_rgb565(const uint32_t*, uint8_t*, int32_t) {}
void convert_row_none_bgr565(const uint32_t*, uint8_t*, int32_t) {}
void convert_row_none_rgb555(const uint32_t*, uint8_t*, int32_t) {}
void convert_row_none_bgr555(const uint32_t*, uint8_t*, int32_t) {}

}  // namespace plexo
