// image_png_write.cpp
// PNG writing through libpng: 8-bit RGB (the texels' colours), RGBA (the top byte as alpha)
// or grey (the low byte), never interlaced. libpng's errors jump back to the setjmp in
// write_png, whose frame holds nothing with a destructor.
#include <png.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "core/image_codecs.h"

namespace plexo::codec {

namespace {

// The text of libpng's last error. It lives in png_encode's frame, outside the one that
// write_png's setjmp returns to, so it can still be read once the write has failed.
struct png_failure {
    char message[200];
};

// libpng requires that an error handler not return. The message is copied before the jump, cut to
// 199 characters and a terminator.
[[noreturn]] void on_error(png_structp png, png_const_charp message) {
    auto* f = static_cast<png_failure*>(png_get_error_ptr(png));
    std::snprintf(f->message, sizeof f->message, "%s", message);
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

int channels_of(png_kind kind) { return kind == png_kind::grey ? 1 : kind == png_kind::rgba ? 4 : 3; }

// One image row in the file's sample order.
void pack_row(const uint32_t* t, size_t w, png_kind kind, png_bytep out) {
    for (size_t x = 0; x < w; ++x) {
        const uint32_t v = t[x];
        switch (kind) {
            case png_kind::grey: *out++ = png_byte(v); break;
            // Alpha goes in first, then the shared case adds the colours and steps by 4 bytes, or
            // 3 for rgb: texel 0x80112233 becomes 11 22 33 80.
            case png_kind::rgba: out[3] = png_byte(v >> 24); [[fallthrough]];
            case png_kind::rgb:
                out[0] = png_byte(v >> 16), out[1] = png_byte(v >> 8), out[2] = png_byte(v);
                out += channels_of(kind);
                break;
        }
    }
}

bool write_png(png_structp png, png_infop info, FILE* file, const image& img, png_kind kind, png_bytep row) {
    // Must come before the other libpng calls here: an error in one of them resumes at this line
    // with a nonzero value.
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, file);
    const int colour = kind == png_kind::grey ? PNG_COLOR_TYPE_GRAY
                       : kind == png_kind::rgba ? PNG_COLOR_TYPE_RGB_ALPHA
                                                : PNG_COLOR_TYPE_RGB;
    png_set_IHDR(png, info, png_uint_32(img.width), png_uint_32(img.height), 8, colour, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const size_t w = size_t(img.width);
    for (int32_t y = 0; y < img.height; ++y) {
        pack_row(&img.texels[size_t(y) * w], w, kind, row);
        png_write_row(png, row);
    }
    // Finishes the PNG stream but leaves the file open for the caller.
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

bool png_encode(std::FILE* file, const image& img, png_kind kind, std::string& reason) {
    if (!image_size_ok(img.width, img.height, reason)) return false;
    // write_png indexes the texels by width and height alone, so a shorter vector would be read
    // past its end.
    if (img.texels.size() != size_t(img.width) * size_t(img.height)) {
        reason = "the image holds " + std::to_string(img.texels.size()) + " texels, not width x height";
        return false;
    }
    // Allocated here and not in write_png, since a jump out of that frame would skip the vector's
    // destructor.
    std::vector<png_byte> row;
    try {
        row.resize(size_t(img.width) * size_t(channels_of(kind)));
    } catch (const std::bad_alloc&) {
        reason = "out of memory";
        return false;
    }
    png_failure failure{};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, on_error, on_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = false;
    if (!png || !info)
        std::snprintf(failure.message, sizeof failure.message, "out of memory");
    else
        ok = write_png(png, info, file, img, kind, row.data());
    // Reached after success and failure alike, as write_png turns the jump into an ordinary
    // return.
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    if (!ok) reason = failure.message;
    return ok;
}

}  // namespace plexo::codec
