// image_jpeg.cpp
// JPEG decoding and encoding through libjpeg. Its default error handler ends the process:
// ours jumps back to the caller instead, and the warnings that mean the data ended early
// count as errors (libjpeg would otherwise pad the picture with grey and carry on).
#include <cerrno>
#include <csetjmp>
#include <cstdio>  // before jpeglib.h, which uses FILE and size_t
#include <cstring>
#include <new>

#include <jerror.h>
#include <jpeglib.h>

#include "core/image_codecs.h"

namespace plexo::codec {

namespace {

struct jpeg_failure {
    jpeg_error_mgr mgr;  // first: libjpeg hands back a pointer to it
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    int64_t refused_width;   // >= 0 when the size is refused
    int64_t refused_height;
};

[[noreturn]] void on_error(j_common_ptr c) {
    auto* f = reinterpret_cast<jpeg_failure*>(c->err);
    (*c->err->format_message)(c, f->message);
    std::longjmp(f->jump, 1);
}

void on_message(j_common_ptr c, int level) {
    if (level < 0 && (c->err->msg_code == JWRN_JPEG_EOF || c->err->msg_code == JWRN_HIT_MARKER))
        on_error(c);
}

void install_handlers(jpeg_failure& f) {
    jpeg_std_error(&f.mgr);
    f.mgr.error_exit = on_error;
    f.mgr.emit_message = on_message;
    f.message[0] = 0;
    f.refused_width = f.refused_height = -1;
}

// Adobe CMYK JPEGs store inverted inks, so the stored values already are 255 - ink.
inline uint32_t cmyk_texel(const JSAMPLE* p) {
    const unsigned k = p[3];
    const unsigned r = (p[0] * k + 127) / 255, g = (p[1] * k + 127) / 255, b = (p[2] * k + 127) / 255;
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// No object with a destructor lives in this frame, so the jump from on_error skips none.
bool read_jpeg(jpeg_decompress_struct& c, jpeg_failure& f, FILE* file, image& out) {
    c.err = &f.mgr;
    if (setjmp(f.jump)) return false;
    jpeg_create_decompress(&c);
    jpeg_stdio_src(&c, file);
    jpeg_read_header(&c, TRUE);
    if (!image_size_valid(c.image_width, c.image_height)) {
        f.refused_width = c.image_width;
        f.refused_height = c.image_height;
        return false;
    }
    const bool cmyk = c.jpeg_color_space == JCS_CMYK || c.jpeg_color_space == JCS_YCCK;
    c.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&c);
    const size_t w = c.output_width;
    JSAMPARRAY row = (*c.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&c), JPOOL_IMAGE,
                                            JDIMENSION(w * c.output_components), 1);
    out.width = static_cast<int32_t>(c.output_width);
    out.height = static_cast<int32_t>(c.output_height);
    out.texels.assign(w * c.output_height, 0);
    while (c.output_scanline < c.output_height) {
        const size_t y = c.output_scanline;
        if (jpeg_read_scanlines(&c, row, 1) != 1) ERREXIT(&c, JERR_INPUT_EOF);
        uint32_t* t = &out.texels[y * w];
        const JSAMPLE* p = row[0];
        if (cmyk)
            for (size_t x = 0; x < w; ++x, p += 4) t[x] = cmyk_texel(p);
        else
            for (size_t x = 0; x < w; ++x, p += 3) t[x] = 0xFF000000u | (p[0] << 16) | (p[1] << 8) | p[2];
    }
    jpeg_finish_decompress(&c);
    return true;
}

bool write_jpeg(jpeg_compress_struct& c, jpeg_failure& f, FILE* file, const image& img, int quality) {
    c.err = &f.mgr;
    if (setjmp(f.jump)) return false;
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, file);
    c.image_width = JDIMENSION(img.width);
    c.image_height = JDIMENSION(img.height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);  // baseline, sequential (not progressive)
    jpeg_set_quality(&c, quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    const size_t w = size_t(img.width);
    JSAMPARRAY row = (*c.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&c), JPOOL_IMAGE,
                                            JDIMENSION(w * 3), 1);
    while (c.next_scanline < c.image_height) {
        const uint32_t* t = &img.texels[size_t(c.next_scanline) * w];
        JSAMPLE* p = row[0];
        for (size_t x = 0; x < w; ++x, p += 3) {
            p[0] = JSAMPLE(t[x] >> 16);
            p[1] = JSAMPLE(t[x] >> 8);
            p[2] = JSAMPLE(t[x]);
        }
        jpeg_write_scanlines(&c, row, 1);
    }
    jpeg_finish_compress(&c);
    return true;
}

}  // namespace

bool jpeg_decode(const std::string& path, image& out, std::string& reason) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        reason = std::strerror(errno);
        return false;
    }
    jpeg_decompress_struct c{};  // zeroed: jpeg_destroy is safe even if creation failed
    jpeg_failure f{};
    install_handlers(f);
    bool ok = false;
    try {
        ok = read_jpeg(c, f, file, out);
    } catch (const std::bad_alloc&) {
        std::snprintf(f.message, sizeof f.message, "out of memory");
    }
    jpeg_destroy_decompress(&c);
    std::fclose(file);
    if (!ok && f.refused_width >= 0)
        image_size_ok(f.refused_width, f.refused_height, reason);
    else if (!ok)
        reason = f.message;
    return ok;
}

bool jpeg_encode(const std::string& path, const image& img, int quality, std::string& reason) {
    if (!image_size_ok(img.width, img.height, reason)) return false;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        reason = std::strerror(errno);
        return false;
    }
    jpeg_compress_struct c{};
    jpeg_failure f{};
    install_handlers(f);
    const bool ok = write_jpeg(c, f, file, img, quality);
    jpeg_destroy_compress(&c);
    const bool flushed = std::fflush(file) == 0 && !std::ferror(file);
    const int saved_errno = errno;
    const bool closed = std::fclose(file) == 0;
    if (!ok) {
        reason = f.message;
        return false;
    }
    if (!flushed || !closed) {
        reason = std::strerror(flushed ? errno : saved_errno);
        return false;
    }
    return true;
}

}  // namespace plexo::codec
