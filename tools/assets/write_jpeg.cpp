// write_jpeg.cpp
// Baseline JPEG through libjpeg. libjpeg's default error handler ends the process; this
// one jumps back and reports the library's message instead.
#include <cstdio>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include <csetjmp>
#include <vector>
#include "writers.h"

namespace assets {

namespace {

// The canvas is unpacked into RGB triples, and encode feeds them to libjpeg row by row. This
// struct carries a failure across the jump: the error handler stores the message in it and jumps
// to the point set in encode, which returns false, and write_jpeg then copies the message out. The
// pixel vector and the file belong to write_jpeg, so the jump passes over neither.
struct jpeg_failure {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = "unknown libjpeg error";
};

void on_jpeg_error(j_common_ptr cinfo) {
    // The cast relies on mgr being the first member, since err points at mgr and not at the whole
    // struct.
    auto* f = reinterpret_cast<jpeg_failure*>(cinfo->err);
    cinfo->err->format_message(cinfo, f->message);
    std::longjmp(f->jump, 1);
}

bool encode(FILE* out, int w, int h, int quality, std::vector<JSAMPLE>& rgb, jpeg_failure& failure) {
    jpeg_compress_struct cinfo;
    cinfo.err = jpeg_std_error(&failure.mgr);
    // This has to follow jpeg_std_error, which fills in every handler and would overwrite it.
    failure.mgr.error_exit = on_jpeg_error;
    if (setjmp(failure.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, out);
    cinfo.image_width = JDIMENSION(w);
    cinfo.image_height = JDIMENSION(h);
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    // jpeg_write_scanlines advances next_scanline, which ends the loop.
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = &rgb[size_t(cinfo.next_scanline) * w * 3];
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

}  // namespace

bool write_jpeg(const std::string& path, const canvas& c, int quality, std::string& error) {
    std::vector<JSAMPLE> rgb(size_t(c.width) * c.height * 3);
    for (size_t i = 0; i < c.px.size(); ++i) {
        rgb[i * 3] = JSAMPLE(red(c.px[i]));
        rgb[i * 3 + 1] = JSAMPLE(green(c.px[i]));
        rgb[i * 3 + 2] = JSAMPLE(blue(c.px[i]));
    }
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
        error = "cannot create the file";
        return false;
    }
    jpeg_failure failure;
    bool ok = encode(out, c.width, c.height, quality, rgb, failure);
    // The file is closed on both paths; a failed close is reported only if encoding succeeded, so
    // libjpeg's own message is kept.
    if (std::fclose(out) != 0 && ok) {
        error = "cannot finish writing the file";
        return false;
    }
    if (!ok) error = failure.message;
    return ok;
}

}  // namespace assets
