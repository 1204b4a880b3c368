// writers.h
// Encoders for the generated assets: PNG (libpng), JPEG (libjpeg), BMP (SDL2's writer),
// WAV (written here).
// Each returns false and sets `error` when the file cannot be written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>
#include "canvas.h"

namespace assets {

bool write_png(const std::string& path, const canvas& c, std::string& error);   // 8-bit RGB
bool write_jpeg(const std::string& path, const canvas& c, int quality, std::string& error);
bool write_bmp(const std::string& path, const canvas& c, std::string& error);   // 24-bit
bool write_wav(const std::string& path, const std::vector<int16_t>& samples, int rate,
               std::string& error);  // mono 16-bit PCM

}  // namespace assets
