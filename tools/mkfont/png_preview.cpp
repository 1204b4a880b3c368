// png_preview.cpp
// Writes the atlas preview with libpng; libpng's errors jump back here and become a reason.
#include "tools/mkfont/png_preview.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>

namespace mkfont {

namespace {

void on_png_error(png_structp png, png_const_charp message) {
    auto* reason = static_cast<std::string*>(png_get_error_ptr(png));
    *reason = message;
    png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

// libpng's part, apart from the file's lifetime: nothing here needs unwinding on its jumps.
bool write_png(std::FILE* f, int rows, png_bytep* row_pointers, std::string& reason) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &reason, on_png_error, on_png_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = false;
    if (png && info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, f);
        png_set_IHDR(png, info, 256, png_uint_32(rows), 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_set_rows(png, info, row_pointers);
        png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
        ok = true;
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    return ok;
}

}  // namespace

bool write_preview(const std::string& path, const packed_font& font, std::string& error) {
    // An empty atlas still gets a picture: one light row.
    const int rows = font.rows > 0 ? font.rows : 1;
    std::vector<uint8_t> pixels(size_t(256) * rows, 255);
    for (size_t i = 0; i < font.atlas.size(); ++i) pixels[i] = uint8_t(255 - font.atlas[i]);
    std::vector<png_bytep> row_pointers(static_cast<size_t>(rows));
    for (int y = 0; y < rows; ++y) row_pointers[size_t(y)] = &pixels[size_t(y) * 256];

    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = path + ": cannot create the file";
        return false;
    }
    std::string reason;
    bool ok = write_png(f, rows, row_pointers.data(), reason);
    if (std::fclose(f) != 0) ok = false;
    if (!ok) error = path + ": cannot write the preview" + (reason.empty() ? "" : ": " + reason);
    return ok;
}

}  // namespace mkfont
