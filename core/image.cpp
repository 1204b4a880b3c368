// image.cpp
// Codec choice, the size rule, one read per file, and writes that leave either the whole
// file or none.
#include "core/image.h"

#include <cstdio>

#include "core/files.h"
#include "core/image_codecs.h"

namespace plexo {

// Connects image files to the codecs: picks a format from the path, loads the bytes under a size
// limit, and hands them to the matching decoder. Saving goes the other way, with an encoder run as
// the callback of write_file_replacing, so an encoder that fails leaves the target untouched.
image_format image_format_for(const std::string& lower_path) {
    // The test order matters: "png/a.jpg" is taken as JPEG, and a path with neither word falls
    // through to BMP.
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

bool image_decode_bytes(image_format format, const std::string& bytes, image& out, std::string& reason) {
    // Decoders may fill part of their image before failing, so they work on a local one that is
    // moved to out only on success.
    out = image{};
    image decoded;
    bool ok = false;
    switch (format) {
        case image_format::jpeg: ok = codec::jpeg_decode(bytes, decoded, reason); break;
        case image_format::png: ok = codec::png_decode(bytes, decoded, reason); break;
        case image_format::bmp: ok = codec::bmp_decode(bytes, decoded, reason); break;
    }
    if (ok) out = std::move(decoded);
    return ok;
}

bool image_decode(image_format format, const std::string& path, image& out, std::string& reason) {
    // Cleared here as well, because a failed read returns before image_decode_bytes could do it.
    out = image{};
    std::string bytes;
    if (read_regular_file(path, image_max_file_bytes, bytes, reason) != read_status::ok) return false;
    return image_decode_bytes(format, bytes, out, reason);
}

bool image_save_jpeg(const std::string& path, const image& img, int quality, std::string& reason) {
    // The callback's why is the caller's reason string, passed back by write_file_replacing, so a
    // codec's message reaches the caller unchanged.
    return write_file_replacing(path, [&](std::FILE* f, std::string& why) {
        return codec::jpeg_encode(f, img, quality, why);
    }, reason);
}

bool image_save_bmp(const std::string& path, const image& img, std::string& reason) {
    return write_file_replacing(path, [&](std::FILE* f, std::string& why) { return codec::bmp_encode(f, img, why); },
                                reason);
}

bool image_save_png(const std::string& path, const image& img, std::string& reason, png_kind kind) {
    return write_file_replacing(path, [&](std::FILE* f, std::string& why) {
        return codec::png_encode(f, img, kind, why);
    }, reason);
}

}  // namespace plexo
