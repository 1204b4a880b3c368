// image_writers.h
// Test images: 8-bit RGB and RGBA PNG and 24-bit BMP through core's writers; every other
// kind (grey, palette, 16-bit and interlaced PNG; grey, CMYK and progressive JPEG; 8- and
// 32-bit BMP) with the real libraries (libpng, libjpeg, SDL2's BMP writer); and a fixture
// the engine fixture (tests/unit/common/engine_fixture.h) the core tests run in.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tests/unit/common/engine_fixture.h"

namespace plexo_test {

// A colour per pixel: 0xAARRGGBB.
using pixel_fn = std::function<uint32_t(int x, int y)>;

// PNG of any colour type and depth. `samples(x, y, channel)` gives each sample at the
// image's own depth (0..2^depth-1); palette images take `palette` (RGB triples) and
// `trns` (alpha per entry); trns_colour adds a tRNS chunk for grey/RGB images.
struct png_spec {
    int width = 1, height = 1;
    int colour_type = 2;  // PNG_COLOR_TYPE_RGB
    int depth = 8;
    bool interlaced = false;
    std::function<int(int x, int y, int channel)> samples;
    std::vector<uint8_t> palette;
    std::vector<uint8_t> trns;
    std::vector<int> trns_colour;  // grey: {v}; RGB: {r, g, b}
};
void write_png(const std::string& path, const png_spec& spec);
void write_png_rgba(const std::string& path, int w, int h, const pixel_fn& pixel);  // RGBA8
void write_png_rgb(const std::string& path, int w, int h, const pixel_fn& pixel);   // RGB8

// JPEG: colour (RGB) or grey (1 component) or CMYK (4 components, Adobe inverted).
enum class jpeg_kind { rgb, grey, cmyk };
void write_jpeg(const std::string& path, int w, int h, const pixel_fn& pixel, int quality = 95,
                jpeg_kind kind = jpeg_kind::rgb, bool progressive = false);

// BMP through SDL: 24-bit, 32-bit (with alpha mask) or 8-bit palettised.
void write_bmp(const std::string& path, int w, int h, const pixel_fn& pixel, int bits = 24);  // 24: core's

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);
bool file_exists(const std::string& path);

}  // namespace plexo_test
