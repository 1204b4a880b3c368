// image_writers.cpp
#include "image_writers.h"

#include <SDL.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>  // before jpeglib.h
#include <filesystem>
#include <fstream>
#include <iterator>

#include <jpeglib.h>
#include <png.h>

#include "core/engine.h"
#include "core/image.h"

namespace plexo_test {

// Turns a per-pixel callback into image files on disk for the tests, with small helpers that read,
// write and probe plain files. The simple kinds gather a whole plexo::image in picture and pass it
// to core's save functions. The others open the file and feed libpng or libjpeg one reused row
// buffer at a time, or fill an SDL surface and save that. Failures caught here are reported
// through gtest and end only the writer, so the calling test runs on unless it checks for them.
void write_png(const std::string& path, const png_spec& s) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    // With null handlers libpng keeps its default error routine, which jumps to the setjmp point
    // below.
    png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(p);
    // setjmp gives 0 on the first pass; an error in a later libpng call comes back here with a
    // non-zero value, so the structs and the file are released in this branch too.
    if (setjmp(png_jmpbuf(p))) {
        ADD_FAILURE() << "libpng failed writing " << path;
        png_destroy_write_struct(&p, &info);
        std::fclose(f);
        return;
    }
    png_init_io(p, f);
    png_set_IHDR(p, info, s.width, s.height, s.depth, s.colour_type,
                 s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> pal;
    // An incomplete triple at the end is dropped: 7 bytes give two entries, because i = 6 fails 8
    // < 7.
    for (size_t i = 0; i + 2 < s.palette.size(); i += 3)
        pal.push_back(png_color{s.palette[i], s.palette[i + 1], s.palette[i + 2]});
    if (!pal.empty()) png_set_PLTE(p, info, pal.data(), int(pal.size()));
    png_color_16 tc{};
    // One value means grey; any other non-empty list is read as red, green, blue and must hold at
    // least three values.
    if (!s.trns_colour.empty()) {
        if (s.trns_colour.size() == 1) tc.gray = png_uint_16(s.trns_colour[0]);
        else tc.red = png_uint_16(s.trns_colour[0]), tc.green = png_uint_16(s.trns_colour[1]), tc.blue = png_uint_16(s.trns_colour[2]);
    }
    if (!s.trns.empty() || !s.trns_colour.empty())
        png_set_tRNS(p, info, s.trns.empty() ? nullptr : const_cast<png_bytep>(s.trns.data()), int(s.trns.size()),
                     s.trns_colour.empty() ? nullptr : &tc);
    // Writes the chunks that precede the pixels, so the header, palette and transparency have to
    // be set before this call.
    png_write_info(p, info);
    const int channels = png_get_channels(p, info);
    // Bits are rounded up to whole bytes: 5 grey pixels at depth 2 take 10 bits, and (10 + 7) / 8
    // gives 2 bytes.
    const size_t row_bytes = (size_t(s.width) * channels * s.depth + 7) / 8;
    std::vector<png_byte> row(row_bytes);
    // Gives 7 for an interlaced image and 1 otherwise. libpng picks the pixels of each pass itself
    // and expects the full rows every time, so samples is asked for the same pixel once per pass
    // and must give the same answer.
    const int passes = png_set_interlace_handling(p);
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < s.height; ++y) {
            // Packed samples are ORed in below, so bits left from the previous row would show
            // through.
            std::fill(row.begin(), row.end(), 0);
            // Offset in bits from the start of the row; it runs on across channels and pixels.
            size_t bit = 0;
            for (int x = 0; x < s.width; ++x)
                for (int c = 0; c < channels; ++c, bit += size_t(s.depth)) {
                    const unsigned v = unsigned(s.samples(x, y, c));
                    if (s.depth == 16) {
                        // PNG stores 16-bit samples high byte first, whatever the byte order of
                        // the machine.
                        row[bit / 8] = png_byte(v >> 8);
                        row[bit / 8 + 1] = png_byte(v);
                    } else if (s.depth == 8) {
                        row[bit / 8] = png_byte(v);
                    } else {  // packed, most significant bits first
                        // At depth 2 the second pixel has bit = 2, so it shifts by 8 - 2 - 2 = 4
                        // and a sample of 3 becomes 0x30. A sample wider than the depth would
                        // spill into its neighbours' bits.
                        row[bit / 8] |= png_byte(v << (8 - s.depth - bit % 8));
                    }
                }
            png_write_row(p, row.data());
        }
    png_write_end(p, info);
    png_destroy_write_struct(&p, &info);
    std::fclose(f);
}

namespace {

// Plain kinds go through core's writers; what the decoders must also read comes from the
// libraries directly above and below.
plexo::image picture(int w, int h, const pixel_fn& pixel) {
    // Rows are appended from the top, each from left to right, so pixel (x, y) ends up at index y
    // * w + x.
    plexo::image img{w, h, {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.texels.push_back(pixel(x, y));
    return img;
}

}  // namespace

void write_png_rgba(const std::string& path, int w, int h, const pixel_fn& pixel) {
    std::string reason;
    ASSERT_TRUE(plexo::image_save_png(path, picture(w, h, pixel), reason, plexo::png_kind::rgba)) << path << ": " << reason;
}

void write_png_rgb(const std::string& path, int w, int h, const pixel_fn& pixel) {
    std::string reason;
    ASSERT_TRUE(plexo::image_save_png(path, picture(w, h, pixel), reason)) << path << ": " << reason;
}

void write_jpeg(const std::string& path, int w, int h, const pixel_fn& pixel, int quality, jpeg_kind kind,
                bool progressive) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr) << path;
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    // The error manager has to be in place before jpeg_create_compress, which can already report
    // through it. The standard one ends the process on a fatal error, so no error path is needed
    // after the libjpeg calls.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, f);
    c.image_width = JDIMENSION(w);
    c.image_height = JDIMENSION(h);
    c.input_components = kind == jpeg_kind::grey ? 1 : kind == jpeg_kind::cmyk ? 4 : 3;
    c.in_color_space = kind == jpeg_kind::grey ? JCS_GRAYSCALE : kind == jpeg_kind::cmyk ? JCS_CMYK : JCS_RGB;
    // The defaults depend on the input colour space, so that is set first; quality, sampling and
    // progression follow because this call would overwrite them.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    // The default halves the colour resolution in both directions, which would blur colour
    // differences between neighbouring pixels.
    if (kind == jpeg_kind::rgb) c.comp_info[0].h_samp_factor = c.comp_info[0].v_samp_factor = 1;  // 4:4:4
    if (progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> row(size_t(w) * size_t(c.input_components));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t v = pixel(x, y);
            const uint8_t r = uint8_t(v >> 16), g = uint8_t(v >> 8), b = uint8_t(v);
            JSAMPLE* p = &row[size_t(x) * size_t(c.input_components)];
            if (kind == jpeg_kind::grey) {
                // Grey takes the red byte alone: 0x00804020 is stored as 0x80.
                p[0] = r;
            } else if (kind == jpeg_kind::cmyk) {  // Adobe: stored values are 255 - ink; K = 255 (no black)
                p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
            } else {
                p[0] = r, p[1] = g, p[2] = b;
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    // Flushes the remaining data to the file, so it comes before fclose; libjpeg requires all
    // image_height rows to have been written by then.
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(f);
}

void write_bmp(const std::string& path, int w, int h, const pixel_fn& pixel, int bits) {
    if (bits == 24) {
        std::string reason;
        ASSERT_TRUE(plexo::image_save_bmp(path, picture(w, h, pixel), reason)) << path << ": " << reason;
        return;
    }
    SDL_Surface* s = nullptr;
    if (bits == 8) {
        s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 8, SDL_PIXELFORMAT_INDEX8);
        SDL_Color colours[256];
        // Each entry differs from the others, so a wrong index shows up as a wrong colour: entry
        // 100 is (100, 155, 50).
        for (int i = 0; i < 256; ++i) colours[i] = SDL_Color{uint8_t(i), uint8_t(255 - i), uint8_t(i / 2), 255};
        SDL_SetPaletteColors(s->format->palette, colours, 0, 256);
        // Rows are addressed by pitch, in bytes, because SDL may pad them beyond w.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)  // the pixel function's low byte picks the entry
                static_cast<uint8_t*>(s->pixels)[y * s->pitch + x] = uint8_t(pixel(x, y));
    } else {
        // Both formats use four bytes per pixel, so one loop fills either; only the first has an
        // alpha mask.
        s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, bits == 32 ? SDL_PIXELFORMAT_ARGB8888 : SDL_PIXELFORMAT_RGB888);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + y * s->pitch)[x] = pixel(x, y);
    }
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(SDL_SaveBMP(s, path.c_str()), 0) << SDL_GetError();
    SDL_FreeSurface(s);
}

// Takes the bytes unchanged, whitespace and zeros included. A file that can't be opened gives an
// empty string, just as an empty file does.
std::string read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// Replaces an existing file. The stream is a temporary, so it is flushed and closed before the
// function returns.
void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// True for a directory as well; a stat that fails for whatever reason counts as absent.
bool file_exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

}  // namespace plexo_test
