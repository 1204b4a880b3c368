// image.h
// Decoded images and the codecs behind the texture loader. Every decoder yields texels
// 0xAARRGGBB by its format's rule (JPEG: top byte 0xFF; PNG: the alpha channel, or 0 without
// one; BMP: top byte 0). A failure yields false and a reason; no codec ends the process.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plexo {

struct image {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> texels;  // width * height, row-major
};

enum class image_format { jpeg, png, bmp };

// Images larger than this on a side are refused before their pixels are allocated.
constexpr int32_t image_max_side = 16384;

// Files larger than this are refused unread: more than any image within the size limit needs
// (a 32-bit BMP of 16384 x 16384 is 1 GiB and a few bytes): 1.5 GiB.
constexpr uint64_t image_max_file_bytes = uint64_t{3} << 29;

// Progressive JPEG files of more scans than this are refused: decoding costs every scan a
// pass over the whole image, and real encoders write about ten (libjpeg's own scripts 6 to 10).
constexpr int image_max_jpeg_scans = 200;

// The decoder the loader uses for a (lower-cased) path: "jpg" anywhere in it, else "png"
// anywhere, else BMP.
image_format image_format_for(const std::string& lower_path);
const char* image_format_name(image_format format);

// Decodes the file at path (opened as given): read once, whole, then decoded from those
// bytes, so a file that changes meanwhile cannot make the size check and the decoder see
// different data. Only regular files are opened. On failure `out` is left empty.
bool image_decode(image_format format, const std::string& path, image& out, std::string& reason);
// Decodes an image held in memory.
bool image_decode_bytes(image_format format, const std::string& bytes, image& out, std::string& reason);

// What a PNG file keeps of each texel: its colour (8-bit RGB), its colour and top byte as
// alpha (RGBA), or its low byte alone (grey: a grey colour 0x00GGGGGG keeps its value).
enum class png_kind { rgb, rgba, grey };

// Writes the image's colours (the top byte is not stored) as a baseline JPEG of the given
// quality or as a 24-bit BMP, or as a non-interlaced 8-bit PNG of the given kind. The file
// appears complete or not at all
// (write_file_replacing).
bool image_save_jpeg(const std::string& path, const image& img, int quality, std::string& reason);
bool image_save_bmp(const std::string& path, const image& img, std::string& reason);
bool image_save_png(const std::string& path, const image& img, std::string& reason, png_kind kind = png_kind::rgb);

// A size the decoders accept: both sides 1..image_max_side. image_size_ok also gives the
// reason for a refusal.
constexpr bool image_size_valid(int64_t width, int64_t height) {
    return width >= 1 && height >= 1 && width <= image_max_side && height <= image_max_side;
}
bool image_size_ok(int64_t width, int64_t height, std::string& reason);

}  // namespace plexo
