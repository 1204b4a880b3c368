// image.cpp
// Codec choice, the size rule, and writes that leave either the whole file or none.
#include "core/image.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/image_codecs.h"

namespace plexo {

image_format image_format_for(const std::string& lower_path) {
    if (lower_path.find("jpg") != std::string::npos) return image_format::jpeg;
    if (lower_path.find("png") != std::string::npos) return image_format::png;
    return image_format::bmp;
}

const char* image_format_name(image_format format) {
    switch (format) {
        case image_format::jpeg: return "JPEG";
        case image_format::png: return "PNG";
        case image_format::bmp: return "BMP";
    }
    return "?";
}

bool image_size_ok(int64_t width, int64_t height, std::string& reason) {
    if (image_size_valid(width, height)) return true;
    reason = "image size " + std::to_string(width) + " x " + std::to_string(height) +
             " is outside 1.." + std::to_string(image_max_side) + " on a side";
    return false;
}

bool image_decode(image_format format, const std::string& path, image& out, std::string& reason) {
    out = image{};
    image decoded;
    bool ok = false;
    switch (format) {
        case image_format::jpeg: ok = codec::jpeg_decode(path, decoded, reason); break;
        case image_format::png: ok = codec::png_decode(path, decoded, reason); break;
        case image_format::bmp: ok = codec::bmp_decode(path, decoded, reason); break;
    }
    if (ok) out = std::move(decoded);
    return ok;
}

namespace {

// The encoder writes "<path>.part", which replaces path only when it is complete, so that an
// interrupted or failed write never leaves a truncated file for later loads to find.
template <class Encode> bool save_whole(const std::string& path, std::string& reason, Encode encode) {
    const std::string part = path + ".part";
    if (!encode(part)) {
        std::remove(part.c_str());
        return false;
    }
    if (std::rename(part.c_str(), path.c_str()) != 0) {
        reason = "cannot rename " + part + ": " + std::strerror(errno);
        std::remove(part.c_str());
        return false;
    }
    return true;
}

}  // namespace

bool image_save_jpeg(const std::string& path, const image& img, int quality, std::string& reason) {
    return save_whole(path, reason, [&](const std::string& p) {
        return codec::jpeg_encode(p, img, quality, reason);
    });
}

bool image_save_bmp(const std::string& path, const image& img, std::string& reason) {
    return save_whole(path, reason, [&](const std::string& p) { return codec::bmp_encode(p, img, reason); });
}

bool image_save_png(const std::string& path, const image& img, std::string& reason, png_kind kind) {
    return save_whole(path, reason, [&](const std::string& p) { return codec::png_encode(p, img, kind, reason); });
}

}  // namespace plexo
