// write_png.cpp
// 8-bit RGB PNG through libpng. libpng reports errors by longjmp; the jump target is set
// in a function that holds no C++ objects with destructors, so nothing is skipped.
#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>
#include "writers.h"

namespace assets {

namespace {

// The canvas is packed into RGB bytes with one pointer per row, and encode passes those rows to
// libpng in a single call. A libpng error copies its text into this struct and jumps back into
// encode, which frees the write structs and returns false; write_png then hands the text to its
// caller. The buffers and the file stay with write_png throughout.
struct png_failure {
    char message[256] = "unknown libpng error";
};

void on_png_error(png_structp png, png_const_charp msg) {
    auto* f = static_cast<png_failure*>(png_get_error_ptr(png));
    // The text is copied before the jump and cut to 255 characters plus the terminator.
    std::snprintf(f->message, sizeof f->message, "%s", msg);
    png_longjmp(png, 1);
}

// Replaces libpng's default handler, which prints warnings to stderr.
void on_png_warning(png_structp, png_const_charp) {}

// Returns true on success; rows point at packed RGB rows.
bool encode(FILE* out, int w, int h, png_bytep* rows, png_failure& failure) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, on_png_error, on_png_warning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    // The jump target is set only once info exists, so this one branch handles both a failed
    // allocation and any later error from the calls below.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return false;
    }
    png_init_io(png, out);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool write_png(const std::string& path, const canvas& c, std::string& error) {
    std::vector<png_byte> data(size_t(c.width) * c.height * 3);
    std::vector<png_bytep> rows(size_t(c.height));
    for (int y = 0; y < c.height; ++y) {
        // Points into data, which must not be resized while rows is in use.
        rows[size_t(y)] = &data[size_t(y) * c.width * 3];
        for (int x = 0; x < c.width; ++x) {
            uint32_t p = c.get(x, y);
            png_bytep o = rows[size_t(y)] + x * 3;
            o[0] = png_byte(red(p)), o[1] = png_byte(green(p)), o[2] = png_byte(blue(p));
        }
    }
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
        error = "cannot create the file";
        return false;
    }
    png_failure failure;
    bool ok = encode(out, c.width, c.height, rows.data(), failure);
    // Closing can fail while flushing buffered bytes, so it counts as a write error unless
    // encoding has already failed.
    if (std::fclose(out) != 0 && ok) {
        error = "cannot finish writing the file";
        return false;
    }
    if (!ok) error = failure.message;
    return ok;
}

}  // namespace assets
