// image_codecs.h
// The codec entry points behind image.h (one file per codec). Each decoder reads the bytes
// it is given, checks the size with image_size_ok before allocating pixels and fills `out`
// only when the whole image decoded. Each encoder writes to an open file.
#pragma once

#include <cstdio>
#include <string>

#include "core/image.h"

namespace plexo::codec {

bool png_decode(const std::string& bytes, image& out, std::string& reason);
bool png_encode(std::FILE* file, const image& img, png_kind kind, std::string& reason);
bool jpeg_decode(const std::string& bytes, image& out, std::string& reason);
bool jpeg_encode(std::FILE* file, const image& img, int quality, std::string& reason);
bool bmp_decode(const std::string& bytes, image& out, std::string& reason);
bool bmp_encode(std::FILE* file, const image& img, std::string& reason);

}  // namespace plexo::codec
