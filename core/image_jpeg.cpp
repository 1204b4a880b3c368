// image_jpeg.cpp
// JPEG decoding and encoding through libjpeg. Its default error handler ends the process:
// ours jumps back to the caller instead. Every warning that the data is corrupt counts as an
// error (libjpeg would otherwise carry on with a garbled or grey-padded picture), and a
// progress hook refuses files of more scans than image_max_jpeg_scans before their cost adds up.
#include <csetjmp>
#include <cstdio>  // before jpeglib.h, which uses FILE and size_t
#include <new>
#include <string>

#include <jpeglib.h>
#include <jerror.h>  // after jpeglib.h: its list of codes depends on the configuration

#include "core/image_codecs.h"

namespace plexo::codec {

namespace {

struct jpeg_failure {
    jpeg_error_mgr mgr;  // first: libjpeg hands back a pointer to it
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    int64_t refused_width;   // >= 0 when the size is refused
    int64_t refused_height;
    int refused_scans;       // > 0 when the number of scans is refused
};

// The warnings that say the data is damaged (all "Corrupt JPEG data: ..." and the premature
// end); the others (an unknown JFIF revision or Adobe transform code) describe a readable file.
constexpr int corrupt_data_warnings[] = {
    JWRN_EXTRANEOUS_DATA, JWRN_HIT_MARKER,       JWRN_HUFF_BAD_CODE, JWRN_ARITH_BAD_CODE,
    JWRN_MUST_RESYNC,     JWRN_BOGUS_PROGRESSION, JWRN_NOT_SEQUENTIAL, JWRN_JPEG_EOF,
    JWRN_BOGUS_ICC,
};

[[noreturn]] void on_error(j_common_ptr c) {
    auto* f = reinterpret_cast<jpeg_failure*>(c->err);
    (*c->err->format_message)(c, f->message);
    std::longjmp(f->jump, 1);
}

void on_message(j_common_ptr c, int level) {
    if (level >= 0) return;  // trace messages
    for (int code : corrupt_data_warnings)
        if (c->err->msg_code == code) on_error(c);
}

// Called before each step of input; input_scan_number counts the scans begun so far.
struct scan_budget {
    jpeg_progress_mgr mgr;  // first: libjpeg hands back a pointer to it
    jpeg_failure* failure;
};

void on_progress(j_common_ptr c) {
    auto* budget = reinterpret_cast<scan_budget*>(c->progress);
    const int scans = reinterpret_cast<j_decompress_ptr>(c)->input_scan_number;
    if (scans > image_max_jpeg_scans) {
        budget->failure->refused_scans = scans;
        std::longjmp(budget->failure->jump, 1);
    }
}

void install_handlers(jpeg_failure& f) {
    jpeg_std_error(&f.mgr);
    f.mgr.error_exit = on_error;
    f.mgr.emit_message = on_message;
    f.message[0] = 0;
    f.refused_width = f.refused_height = -1;
    f.refused_scans = 0;
}

// Adobe CMYK JPEGs store inverted inks, so the stored values already are 255 - ink.
inline uint32_t cmyk_texel(const JSAMPLE* p) {
    const unsigned k = p[3];
    const unsigned r = (p[0] * k + 127) / 255, g = (p[1] * k + 127) / 255, b = (p[2] * k + 127) / 255;
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// No object with a destructor lives in this frame, so the jump from on_error skips none.
bool read_jpeg(jpeg_decompress_struct& c, jpeg_failure& f, scan_budget& budget, const std::string& bytes,
               image& out) {
    c.err = &f.mgr;
    if (setjmp(f.jump)) return false;
    jpeg_create_decompress(&c);
    budget.mgr.progress_monitor = on_progress;
    budget.failure = &f;
    c.progress = &budget.mgr;
    jpeg_mem_src(&c, reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned long>(bytes.size()));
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

bool write_jpeg(jpeg_compress_struct& c, jpeg_failure& f, std::FILE* file, const image& img, int quality) {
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

bool jpeg_decode(const std::string& bytes, image& out, std::string& reason) {
    jpeg_decompress_struct c{};  // zeroed: jpeg_destroy is safe even if creation failed
    jpeg_failure f{};
    scan_budget budget{};
    install_handlers(f);
    bool ok = false;
    try {
        ok = read_jpeg(c, f, budget, bytes, out);
    } catch (const std::bad_alloc&) {
        std::snprintf(f.message, sizeof f.message, "out of memory");
    }
    jpeg_destroy_decompress(&c);
    if (!ok && f.refused_width >= 0)
        image_size_ok(f.refused_width, f.refused_height, reason);
    else if (!ok && f.refused_scans > 0)
        reason = "more than " + std::to_string(image_max_jpeg_scans) + " scans (a progressive file no encoder writes)";
    else if (!ok)
        reason = f.message;
    return ok;
}

bool jpeg_encode(std::FILE* file, const image& img, int quality, std::string& reason) {
    if (!image_size_ok(img.width, img.height, reason)) return false;
    jpeg_compress_struct c{};
    jpeg_failure f{};
    install_handlers(f);
    const bool ok = write_jpeg(c, f, file, img, quality);
    jpeg_destroy_compress(&c);
    if (!ok) reason = f.message;
    return ok;
}

}  // namespace plexo::codec
