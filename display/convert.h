// convert.h
// Row converters: one finished row of 0x00RRGGBB frame pixels into the output surface's
// pixel format. The converter is chosen once when the display is set up.
#pragma once

#include <cstdint>

namespace plexo {

// Reads exactly count source pixels and writes at most one row of count pixels.
using row_converter = void (*)(const uint32_t* source, uint8_t* destination, int32_t count);

// The routine for a surface of `bits` storage bits per pixel with these colour masks;
// null when the format is not one of the nine known ones.
row_converter select_row_converter(uint32_t bits, uint32_t red_mask, uint32_t green_mask,
                                   uint32_t blue_mask);

void convert_row_copy(const uint32_t* source, uint8_t* destination, int32_t count);
void convert_row_swap_rb(const uint32_t* source, uint8_t* destination, int32_t count);

// The 24- and 16-bit formats open but receive nothing: one empty routine per format.
void convert_row_none_rgb24(const uint32_t* source, uint8_t* destination, int32_t count);
void convert_row_none_bgr24(const uint32_t* source, uint8_t* destination, int32_t count);
void convert_row_none_rgb565(const uint32_t* source, uint8_t* destination, int32_t count);
void convert_row_none_bgr565(const uint32_t* source, uint8_t* destination, int32_t count);
void convert_row_none_rgb555(const uint32_t* source, uint8_t* destination, int32_t count);
void convert_row_none_bgr555(const uint32_t* source, uint8_t* destination, int32_t count);

}  // namespace plexo
