// make_seeds.cpp
// Writes the fuzz targets' seed corpora: small valid inputs of every kind each target reads,
// so that fuzzing starts from the formats' real structure. Usage: make_seeds <folder>.
// Creates <folder>/{font,image,raster,text}/ (the image seeds start with the selector byte
// fuzz_image reads: 0 PNG, 1 JPEG, 2 BMP).
#include <SDL.h>
#include <jpeglib.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Replaces a file already there, but the parent folder must exist. The temporary stream closes,
// and so flushes, at the end of the statement.
void put(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

std::string slurp(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// A PNG of the given colour type and bit depth, optionally interlaced.
std::string png(int w, int h, int colour_type, int depth, bool interlace) {
    const fs::path tmp = fs::temp_directory_path() / "plexo-seed.png";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    png_structp p = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(p);
    // With no error handlers given, libpng reports a failure by jumping back here, so a seed that
    // cannot be encoded ends the program.
    if (setjmp(png_jmpbuf(p))) std::abort();
    png_init_io(p, f);
    png_set_IHDR(p, info, w, h, depth, colour_type,
                 interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (colour_type == PNG_COLOR_TYPE_PALETTE) {
        // Four entries cover every value a 2-bit pixel can hold.
        png_color pal[4] = {{255, 0, 255}, {10, 20, 30}, {200, 100, 50}, {0, 255, 0}};
        png_set_PLTE(p, info, pal, 4);
        // Only entry 0 becomes transparent; entries past the end of this list count as opaque.
        png_byte trns[1] = {0};
        png_set_tRNS(p, info, trns, 1, nullptr);
    }
    png_write_info(p, info);
    const int channels = png_get_channels(p, info);
    // Rounds up to whole bytes for depths below 8: 6 palette pixels of 2 bits are 12 bits, so 2
    // bytes.
    const size_t row_bytes = (size_t(w) * channels * depth + 7) / 8;
    std::vector<png_byte> row(row_bytes);
    // Seven passes for Adam7, otherwise one. libpng picks the pixels of each pass itself, so every
    // pass must be handed the same full rows; the pattern below therefore depends on i and y only.
    const int passes = png_set_interlace_handling(p);
    for (int pass = 0; pass < passes; ++pass)
        for (int y = 0; y < h; ++y) {
            for (size_t i = 0; i < row_bytes; ++i) row[i] = png_byte(i * 37 + y * 11);
            png_write_row(p, row.data());
        }
    png_write_end(p, info);
    png_destroy_write_struct(&p, &info);
    // Closing flushes the file, which must happen before it is read back.
    std::fclose(f);
    return slurp(tmp);
}

std::string jpeg(int w, int h, bool progressive) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long out_size = 0;
    // Starting from a null pointer, the library allocates the buffer itself and the caller frees
    // it. Pointer and size are final only after jpeg_finish_compress.
    jpeg_mem_dest(&c, &out, &out_size);
    c.image_width = w;
    c.image_height = h;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // Needs in_color_space already set, and resets the other parameters, so quality and
    // progression have to come after it.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 80, TRUE);
    if (progressive) jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<unsigned char> row(size_t(w) * 3);
    // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
    while (c.next_scanline < c.image_height) {
        for (int x = 0; x < w; ++x) {
            row[x * 3] = (unsigned char)(x * 8);
            row[x * 3 + 1] = (unsigned char)(c.next_scanline * 8);
            row[x * 3 + 2] = 128;
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    std::string s(reinterpret_cast<char*>(out), out_size);
    jpeg_destroy_compress(&c);
    free(out);
    return s;
}

std::string bmp(int w, int h, int bits) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(
        0, w, h, bits, bits == 24 ? SDL_PIXELFORMAT_BGR24 : bits == 8 ? SDL_PIXELFORMAT_INDEX8
                                                                      : SDL_PIXELFORMAT_XRGB8888);
    if (!s) std::abort();
    // Fills by pitch, the row length in bytes, so one loop serves all three depths and covers any
    // row padding.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < s->pitch; ++x) static_cast<uint8_t*>(s->pixels)[y * s->pitch + x] = uint8_t(x * 5 + y);
    const fs::path tmp = fs::temp_directory_path() / "plexo-seed.bmp";
    SDL_SaveBMP(s, tmp.c_str());
    SDL_FreeSurface(s);
    return slurp(tmp);
}

// A font of a few glyphs: N, records, R, inverted atlas rows.
std::string font(int glyphs, int rows) {
    // The size comes to 1 + 6 * glyphs + 1 + 256 * rows bytes: font(2, 12) gives 3086. Both counts
    // must fit in one byte.
    std::string f(1, char(glyphs));
    for (int i = 0; i < glyphs; ++i) {
        // The second byte wraps from glyph 29 on, as 29 * 9 = 261 is stored as 5.
        const char rec[6] = {char(65 + i), char(i * 9), 0, 8, char(rows), 64};
        f.append(rec, 6);
    }
    f += char(rows);
    // Values run from 0 to 240 in steps of 40. As 256 is not a multiple of 7, the pattern shifts
    // from row to row.
    for (int i = 0; i < 256 * rows; ++i) f += char((i % 7) * 40);
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds <folder>\n");
        return 2;
    }
    const fs::path top = argv[1];
    // Comes before any put, which does not create folders. Existing folders are accepted, so the
    // program can be run again on the same one.
    for (const char* d : {"font", "image", "raster", "text"}) fs::create_directories(top / d);

    // Zero glyphs and zero atlas rows: the shortest complete font.
    put(top / "font/empty", std::string(2, '\0'));
    put(top / "font/two", font(2, 12));
    put(top / "font/many", font(40, 16));
    std::string truncated = font(3, 10);
    // Cuts 2580 bytes to 1290. The 20 bytes of counts and records survive, and the file ends
    // inside the atlas rows.
    truncated.resize(truncated.size() / 2);
    put(top / "font/truncated", truncated);

    // These selectors leave bits 0x10 and 0x20 clear, so the seeds start on fuzz_image's plain
    // texture path, neither background nor masked.
    const std::string png_sel(1, '\0'), jpg_sel(1, '\1'), bmp_sel(1, '\2');
    put(top / "image/rgb.png", png_sel + png(9, 7, PNG_COLOR_TYPE_RGB, 8, false));
    put(top / "image/rgba.png", png_sel + png(9, 7, PNG_COLOR_TYPE_RGBA, 8, false));
    put(top / "image/grey16.png", png_sel + png(5, 4, PNG_COLOR_TYPE_GRAY, 16, false));
    put(top / "image/grey-alpha.png", png_sel + png(5, 4, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false));
    put(top / "image/palette.png", png_sel + png(6, 6, PNG_COLOR_TYPE_PALETTE, 2, false));
    put(top / "image/interlaced.png", png_sel + png(11, 9, PNG_COLOR_TYPE_RGB, 8, true));
    put(top / "image/baseline.jpg", jpg_sel + jpeg(16, 8, false));
    put(top / "image/progressive.jpg", jpg_sel + jpeg(16, 8, true));
    put(top / "image/true.bmp", bmp_sel + bmp(7, 5, 32));
    put(top / "image/rgb24.bmp", bmp_sel + bmp(7, 5, 24));
    put(top / "image/indexed.bmp", bmp_sel + bmp(7, 5, 8));

    // Raster and text cases are structured byte strings; a few patterns suffice as seeds.
    std::string r1(200, '\0'), r2(400, '\x11'), r3;
    // 131 is odd, so the low byte goes through all 256 values before it repeats: 7, 138, 13 and so
    // on.
    for (int i = 0; i < 600; ++i) r3 += char(i * 131 + 7);
    // Zeros give fuzz_raster a 1 by 1 frame and a single draw through draw_poly with an empty
    // list.
    put(top / "raster/zeros", r1);
    // 0x11 is odd, so the flag bytes choose the direct rasteriser draw and whole words for
    // coordinates.
    put(top / "raster/ones", r2);
    put(top / "raster/mixed", r3);
    std::string t1 = std::string(1, '\x02') + "\x05" + std::string(30, '\x08') + "\x0c" +
                     "hello world, this is a line\nand another one";
    put(top / "text/hello", t1);
    put(top / "text/mixed", r3);
    return 0;
}
