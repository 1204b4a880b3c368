// writers.h
// Encoders for the generated assets: PNG (libpng), JPEG (libjpeg), BMP (SDL2's writer).
// Each returns false and sets `error` when the file cannot be written.
#pragma once

#include <string>
#include "canvas.h"

namespace assets {

bool write_png(const std::string& path, const canvas& c, std::string& error);   // 8-bit RGB
bool write_jpeg(const std::string& path, const canvas& c, int quality, std::string& error);
bool write_bmp(const std::string& path, const canvas& c, std::string& error);   // 24-bit

}  // namespace assets
