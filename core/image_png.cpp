// image_png.cpp
// PNG decoding through libpng. Every colour type and bit depth is turned into 8-bit
// B, G, R, A bytes (one little-endian 0xAARRGGBB word) by libpng's own transforms: palette
// and low-depth grey expanded, grey copied to the colour channels, 16-bit samples cut to
// their high byte, a tRNS chunk turned into alpha, and alpha 0 where the image has none.
// The file's bytes are decoded from memory.
#include <png.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "core/image_codecs.h"

namespace plexo::codec {

namespace {

struct png_failure {
    char message[200];
    int64_t refused_width = -1;  // set when the size is refused
    int64_t refused_height = -1;
};

// libpng must not return from its error handler: jump back to the decoder's setjmp.
[[noreturn]] void on_error(png_structp png, png_const_charp message) {
    auto* f = static_cast<png_failure*>(png_get_error_ptr(png));
    std::snprintf(f->message, sizeof f->message, "%s", message);
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}  // warnings are not failures: no output

// The file's bytes, read by libpng through png_set_read_fn.
struct png_source {
    const std::string& bytes;
    size_t at = 0;
};

void read_bytes(png_structp png, png_bytep into, size_t length) {
    auto* src = static_cast<png_source*>(png_get_io_ptr(png));
    if (length > src->bytes.size() - src->at) png_error(png, "the file ends early");
    std::memcpy(into, src->bytes.data() + src->at, length);
    src->at += length;
}

// Everything between setjmp and the last libpng call lives in the caller's frame or in
// `out` (which the caller discards on failure), so the jump skips no destructor.
bool read_png(png_structp png, png_infop info, png_source& source, image& out, png_failure& failure) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, &source, read_bytes);
    png_read_info(png, info);

    png_uint_32 width = 0, height = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(png, info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
    if (!image_size_valid(width, height)) {
        failure.refused_width = width;
        failure.refused_height = height;
        return false;
    }

    bool alpha = (colour & PNG_COLOR_MASK_ALPHA) != 0;
    if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(png);
        alpha = true;
    }
    if (depth == 16) png_set_strip_16(png);
    if (!(colour & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
    if (!alpha) png_set_filler(png, 0, PNG_FILLER_AFTER);
    png_set_bgr(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != size_t(width) * 4) {
        std::snprintf(failure.message, sizeof failure.message, "unexpected row layout");
        return false;
    }

    out.width = static_cast<int32_t>(width);
    out.height = static_cast<int32_t>(height);
    out.texels.assign(size_t(width) * height, 0);
    // Interlaced images: every pass is read into the full rows, which libpng merges.
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y)
            png_read_row(png, reinterpret_cast<png_bytep>(&out.texels[size_t(y) * width]), nullptr);
    png_read_end(png, nullptr);
    return true;
}

}  // namespace

bool png_decode(const std::string& bytes, image& out, std::string& reason) {
    png_source source{bytes};
    png_failure failure{};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &failure, on_error, on_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = false;
    if (!png || !info) {
        std::snprintf(failure.message, sizeof failure.message, "out of memory");
    } else {
        try {
            ok = read_png(png, info, source, out, failure);
        } catch (const std::bad_alloc&) {
            std::snprintf(failure.message, sizeof failure.message, "out of memory");
        }
    }
    png_destroy_read_struct(png ? &png : nullptr, info ? &info : nullptr, nullptr);
    if (!ok && failure.refused_width >= 0)
        image_size_ok(failure.refused_width, failure.refused_height, reason);
    else if (!ok)
        reason = failure.message;
    return ok;
}

}  // namespace plexo::codec
