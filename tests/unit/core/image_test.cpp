// image_test.cpp
// The codecs behind the texture loader: every PNG kind through libpng's transforms, JPEG
// colour, grey, CMYK and progressive files, BMP depths through SDL, the copies the cache
// writes, and the refusal of broken, truncated and oversized files.
#include <gtest/gtest.h>

#include <png.h>
#include <zlib.h>
#include <cstdio>  // before jpeglib.h
#include <jpeglib.h>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "core/image.h"
#include "image_writers.h"

namespace {

using plexo::image;
using plexo::image_format;
using plexo_test::engine_fixture;

// Most tests write a file under a relative name in the current folder, or splice its bytes first,
// and pass it to image_decode through decode_ok or decode_fails. Expected pixels are functions of
// x and y, which expect_texels compares exactly and expect_near within a tolerance for lossy JPEG.
// A texel is a 32-bit word with the top byte above red, green and blue. The save tests go the
// other way: they write an image, decode it again or open it with libpng or libjpeg directly, and
// look for leftover temporaries.
class image_test : public engine_fixture {};

// EXPECT is used because ASSERT cannot return from a function that gives back a value. After a
// failure the test goes on with whatever is in img, and the size checks of the expect helpers then
// report it.
image decode_ok(image_format f, const std::string& path) {
    image img;
    std::string reason;
    EXPECT_TRUE(plexo::image_decode(f, path, img, reason)) << path << ": " << reason;
    return img;
}

// A refusal must also leave the image without width or texels and give a reason. The reason is
// returned so that the caller can look for its telling part.
std::string decode_fails(image_format f, const std::string& path) {
    image img;
    std::string reason;
    EXPECT_FALSE(plexo::image_decode(f, path, img, reason)) << path;
    EXPECT_EQ(img.width, 0);
    EXPECT_TRUE(img.texels.empty());
    EXPECT_FALSE(reason.empty());
    return reason;
}

void expect_texels(const image& img, int w, int h, const std::function<uint32_t(int, int)>& want,
                   const std::string& what) {
    // The size is checked first because the loop indexes texels by w and h. A failed ASSERT leaves
    // only this helper, not the test that called it.
    ASSERT_EQ(img.width, w) << what;
    ASSERT_EQ(img.height, h) << what;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            ASSERT_EQ(img.texels[size_t(y) * w + x], want(x, y)) << what << " at " << x << "," << y;
}

// Colour channels within `tolerance` of the wanted colour, top byte exact.
void expect_near(const image& img, int w, int h, const std::function<uint32_t(int, int)>& want, int tolerance,
                 const std::string& what) {
    ASSERT_EQ(img.width, w) << what;
    ASSERT_EQ(img.height, h) << what;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t got = img.texels[size_t(y) * w + x], exp = want(x, y);
            ASSERT_EQ(got >> 24, exp >> 24) << what;
            // The channels become signed before the subtraction, so 10 against 12 gives -2 and a
            // distance of 2 instead of a wrapped unsigned value.
            for (int shift : {0, 8, 16})
                ASSERT_LE(std::abs(int((got >> shift) & 255) - int((exp >> shift) & 255)), tolerance)
                    << what << " at " << x << "," << y << std::hex << " got " << got << " want " << exp;
        }
}

// Each argument must lie in 0 to 255, or it spills into the channel above. For example, argb(255,
// 16, 32, 48) is 0xFF102030.
uint32_t argb(unsigned a, unsigned r, unsigned g, unsigned b) { return a << 24 | r << 16 | g << 8 | b; }

// One kind of PNG to write and check. palette holds three bytes per entry, and trns one alpha
// value per entry, possibly for fewer entries than the palette has.
struct png_case {
    const char* name;
    int colour_type, depth;
    bool interlaced;
    std::vector<uint8_t> palette, trns;
    // The single transparent colour of a file without a palette: three samples for RGB, one for
    // grey, and empty for none.
    std::vector<int> trns_colour;
};

// The texel each sample set should give: the rules of the loader, written out plainly.
uint32_t png_expected(const png_case& c, const std::function<int(int, int, int)>& s, int x, int y) {
    const int max = (1 << c.depth) - 1;
    // Sixteen-bit samples keep their high byte, so 0x1234 gives 0x12. Smaller depths are stretched
    // to the full range: the 2-bit sample 1 gives 1 * 255 / 3 = 85.
    auto eight = [&](int v) { return c.depth == 16 ? unsigned(v >> 8) : unsigned(v * 255 / max); };
    switch (c.colour_type) {
        case PNG_COLOR_TYPE_RGB: {
            // The top byte is 0 for a file without transparency. Once a transparent colour is
            // given, the meaning turns to alpha: 0 for the matching pixels and 255 for the others.
            unsigned a = 0;
            if (!c.trns_colour.empty())
                a = (s(x, y, 0) == c.trns_colour[0] && s(x, y, 1) == c.trns_colour[1] && s(x, y, 2) == c.trns_colour[2]) ? 0 : 255;
            return argb(a, eight(s(x, y, 0)), eight(s(x, y, 1)), eight(s(x, y, 2)));
        }
        case PNG_COLOR_TYPE_RGB_ALPHA:
            return argb(eight(s(x, y, 3)), eight(s(x, y, 0)), eight(s(x, y, 1)), eight(s(x, y, 2)));
        case PNG_COLOR_TYPE_GRAY: {
            const unsigned v = eight(s(x, y, 0));
            // The same rule as for RGB, with one sample to match.
            unsigned a = 0;
            if (!c.trns_colour.empty()) a = s(x, y, 0) == c.trns_colour[0] ? 0 : 255;
            return argb(a, v, v, v);
        }
        case PNG_COLOR_TYPE_GRAY_ALPHA: {
            const unsigned v = eight(s(x, y, 0));
            return argb(eight(s(x, y, 1)), v, v, v);
        }
        case PNG_COLOR_TYPE_PALETTE: {
            const int i = s(x, y, 0);
            // Without a trns list each entry gets 0. With one, entries past its end are opaque: in
            // the palette8_trns case index 2 gives 128 and index 6 gives 255.
            const unsigned a = c.trns.empty() ? 0 : (size_t(i) < c.trns.size() ? c.trns[i] : 255);
            return argb(a, c.palette[i * 3], c.palette[i * 3 + 1], c.palette[i * 3 + 2]);
        }
    }
    // The switch returns for all five PNG colour types, so the cases of this test do not get here.
    return 0;
}

TEST_F(image_test, every_png_kind_becomes_bgra_texels) {
    std::vector<uint8_t> pal;
    // The three channels of an entry follow different rules, so swapped channels show up. The
    // first 48 bytes serve as the 16 entries of a 4-bit palette.
    for (int i = 0; i < 256; ++i) pal.insert(pal.end(), {uint8_t(i), uint8_t(255 - i), uint8_t(i * 3)});
    const std::vector<uint8_t> trns = {0, 40, 128, 200, 255, 7};
    const png_case cases[] = {
        {"rgb8", PNG_COLOR_TYPE_RGB, 8, false, {}, {}, {}},
        {"rgba8", PNG_COLOR_TYPE_RGB_ALPHA, 8, false, {}, {}, {}},
        {"rgb16", PNG_COLOR_TYPE_RGB, 16, false, {}, {}, {}},
        {"rgba16", PNG_COLOR_TYPE_RGB_ALPHA, 16, false, {}, {}, {}},
        {"grey1", PNG_COLOR_TYPE_GRAY, 1, false, {}, {}, {}},
        {"grey2", PNG_COLOR_TYPE_GRAY, 2, false, {}, {}, {}},
        {"grey4", PNG_COLOR_TYPE_GRAY, 4, false, {}, {}, {}},
        {"grey8", PNG_COLOR_TYPE_GRAY, 8, false, {}, {}, {}},
        {"grey16", PNG_COLOR_TYPE_GRAY, 16, false, {}, {}, {}},
        {"grey_alpha8", PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {}, {}, {}},
        {"grey_alpha16", PNG_COLOR_TYPE_GRAY_ALPHA, 16, false, {}, {}, {}},
        {"palette8_trns", PNG_COLOR_TYPE_PALETTE, 8, false, pal, trns, {}},
        {"palette4", PNG_COLOR_TYPE_PALETTE, 4, false, {pal.begin(), pal.begin() + 48}, {}, {}},
        {"palette2_trns", PNG_COLOR_TYPE_PALETTE, 2, false, {pal.begin(), pal.begin() + 12}, {9, 99}, {}},
        {"palette1", PNG_COLOR_TYPE_PALETTE, 1, false, {pal.begin(), pal.begin() + 6}, {}, {}},
        {"rgb8_trns", PNG_COLOR_TYPE_RGB, 8, false, {}, {}, {0, 0, 0}},
        {"grey8_trns", PNG_COLOR_TYPE_GRAY, 8, false, {}, {}, {0}},
        {"rgb8_interlaced", PNG_COLOR_TYPE_RGB, 8, true, {}, {}, {}},
        {"rgba16_interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 16, true, {}, {}, {}},
        {"palette4_interlaced", PNG_COLOR_TYPE_PALETTE, 4, true, {pal.begin(), pal.begin() + 48}, {1, 2, 3}, {}},
        {"grey2_interlaced", PNG_COLOR_TYPE_GRAY, 2, true, {}, {}, {}},
    };
    // 21 pixels do not fill whole bytes at depths 1, 2 and 4: a 1-bit row takes three bytes and
    // uses 5 bits of the last one.
    const int w = 21, h = 11;
    for (const png_case& c : cases) {
        const int max = (1 << c.depth) - 1;
        // Varied samples, with some pixels all zero so that the tRNS colour matches.
        auto samples = [&](int x, int y, int ch) { return (x + y) % 5 == 0 ? 0 : (x * 37 + y * 101 + ch * 59 + x * y) % (max + 1); };
        plexo_test::png_spec s;
        s.width = w;
        s.height = h;
        s.colour_type = c.colour_type;
        s.depth = c.depth;
        s.interlaced = c.interlaced;
        s.palette = c.palette;
        s.trns = c.trns;
        s.trns_colour = c.trns_colour;
        // Palette indices are taken modulo this count so that they stay inside the palette. It is
        // 0 for the other kinds, whose sample function does not use it.
        const int entries = int(c.palette.size() / 3);
        s.samples = c.colour_type == PNG_COLOR_TYPE_PALETTE
                        ? std::function<int(int, int, int)>([&](int x, int y, int) { return (x * 7 + y * 3) % entries; })
                        : std::function<int(int, int, int)>(samples);
        const std::string path = std::string(c.name) + ".png";
        plexo_test::write_png(path, s);
        const image img = decode_ok(image_format::png, path);
        // The expected texels come from the same sample function that the file was written from.
        expect_texels(img, w, h, [&](int x, int y) { return png_expected(c, s.samples, x, y); }, c.name);
    }
}

TEST_F(image_test, jpeg_colour_grey_cmyk_and_progressive_files_decode_with_top_byte_ff) {
    // The colours change only at multiples of 8, the size of a JPEG block, so no sharp edge cuts
    // through a brightness block and the loss stays small.
    auto blocks = [](int x, int y) { return ((x / 8 + y / 8) % 2) ? 0x00123456u : 0x00F0A040u; };
    // The grey case expects the red byte in all three channels: 0x00F0A040 becomes 0xFFF0F0F0.
    struct {
        const char* name;
        plexo_test::jpeg_kind kind;
        bool progressive;
        std::function<uint32_t(int, int)> want;
    } cases[] = {
        {"rgb.jpg", plexo_test::jpeg_kind::rgb, false, [&](int x, int y) { return 0xFF000000u | blocks(x, y); }},
        {"progressive.jpg", plexo_test::jpeg_kind::rgb, true, [&](int x, int y) { return 0xFF000000u | blocks(x, y); }},
        {"cmyk.jpg", plexo_test::jpeg_kind::cmyk, false, [&](int x, int y) { return 0xFF000000u | blocks(x, y); }},
        {"grey.jpg", plexo_test::jpeg_kind::grey, false,
         [&](int x, int y) { const uint32_t v = blocks(x, y) >> 16; return 0xFF000000u | v << 16 | v << 8 | v; }},
    };
    for (auto& c : cases) {
        plexo_test::write_jpeg(c.name, 32, 24, blocks, 100, c.kind, c.progressive);
        expect_near(decode_ok(image_format::jpeg, c.name), 32, 24, c.want, 3, c.name);
    }
}

TEST_F(image_test, bmp_depths_decode_with_top_byte_zero) {
    // The top byte 0x7F is planted to show that the decoder clears it. In 6 x 5 pixels, x * 40
    // reaches 200 and y * 30 reaches 120, so no channel overflows into the next.
    auto colours = [](int x, int y) { return uint32_t(0x7F000000u | (x * 40) << 16 | (y * 30) << 8 | (x ^ y)); };
    // A 24-bit row of 6 pixels has 18 bytes and is padded to 20 in the file, so a decoder that
    // ignored the padding would shift the rows after the first.
    plexo_test::write_bmp("b24.bmp", 6, 5, colours, 24);
    expect_texels(decode_ok(image_format::bmp, "b24.bmp"), 6, 5, [&](int x, int y) { return colours(x, y) & 0xFFFFFF; }, "24-bit");
    plexo_test::write_bmp("b32.bmp", 6, 5, colours, 32);
    expect_texels(decode_ok(image_format::bmp, "b32.bmp"), 6, 5, [&](int x, int y) { return colours(x, y) & 0xFFFFFF; }, "32-bit");
    // 8-bit: entry i is (i, 255 - i, i / 2).
    plexo_test::write_bmp("b8.bmp", 7, 3, [](int x, int y) { return uint32_t(x * 30 + y); }, 8);
    // The writer's function gives palette indices here. At (6, 2) the index is 182, whose entry
    // (182, 73, 91) makes the texel 0x00B6495B.
    expect_texels(decode_ok(image_format::bmp, "b8.bmp"), 7, 3, [](int x, int y) {
        const uint32_t i = uint32_t(x * 30 + y);
        return i << 16 | (255 - i) << 8 | (i / 2);
    }, "8-bit");
    // A red pixel: the colour value 0x000000FF (0x00BBGGRR) becomes texel 0x00FF0000.
    plexo_test::write_bmp("red.bmp", 1, 1, [](int, int) { return 0x00FF0000u; });
    EXPECT_EQ(decode_ok(image_format::bmp, "red.bmp").texels.at(0), 0x00FF0000u);
}

TEST_F(image_test, broken_truncated_and_oversized_files_are_refused) {
    plexo_test::write_png_rgb("good.png", 40, 30, [](int x, int y) { return uint32_t(x * y * 977); });
    plexo_test::write_jpeg("good.jpg", 40, 30, [](int x, int y) { return uint32_t(x * y * 977); });
    plexo_test::write_bmp("good.bmp", 40, 30, [](int x, int y) { return uint32_t(x * y * 977); });
    const std::string png = plexo_test::read_file("good.png"), jpg = plexo_test::read_file("good.jpg"),
                      bmp = plexo_test::read_file("good.bmp");
    std::string big_png = png;  // IHDR patched to 20000 x 10, CRC recomputed
    // The width sits after the 8-byte signature and the chunk's length and type, four bytes each.
    // 0x4e20 is 20000, and the explicit length 4 keeps the zero bytes, which would otherwise end
    // the string at once.
    big_png.replace(16, 4, std::string("\x00\x00\x4e\x20", 4));
    {
        // A chunk's CRC covers its type and data, 4 + 13 bytes from byte 12, and is stored
        // big-endian at byte 29. Without the new value the file would be refused for its checksum
        // before its size mattered.
        const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(big_png.data() + 12), 17));
        const char be[4] = {char(crc >> 24), char(crc >> 16), char(crc >> 8), char(crc)};
        big_png.replace(29, 4, be, 4);
    }
    std::string big_jpg = jpg;
    const size_t sof = big_jpg.find("\xff\xc0");
    ASSERT_NE(sof, std::string::npos);
    // Behind the marker come two length bytes and one precision byte, then the height and the
    // width, two bytes each.
    big_jpg.replace(sof + 5, 4, std::string("\x00\x0a\x4e\x21", 4));  // 10 rows of 20001
    std::string big_bmp = bmp;
    // BMP numbers are little-endian, so 20000 is written with its low byte 0x20 first.
    big_bmp.replace(18, 4, std::string("\x20\x4e\x00\x00", 4));  // width 20000
    std::string crc_png = png;
    // Byte 20 belongs to the height in IHDR; the stored CRC is left alone and no longer matches.
    crc_png[20] ^= 1;
    // noend.png loses exactly its 12-byte IEND chunk, so its pixel data is complete and it must
    // still be refused. The files named not... hold another format's bytes: the format passed in
    // decides the decoder, not the contents.
    struct {
        const char* name;
        image_format format;
        std::string bytes;
        const char* reason;  // part of the reason, or ""
    } cases[] = {
        {"empty.png", image_format::png, "", ""},
        {"trunc.png", image_format::png, png.substr(0, png.size() / 2), ""},
        {"noend.png", image_format::png, png.substr(0, png.size() - 12), ""},
        {"crc.png", image_format::png, crc_png, ""},
        {"garbage.png", image_format::png, "\x89PNG\r\n\x1a\n" + std::string(40, '\xff'), ""},
        {"notpng.png", image_format::png, bmp, ""},
        {"big.png", image_format::png, big_png, "16384"},
        {"empty.jpg", image_format::jpeg, "", ""},
        {"trunc.jpg", image_format::jpeg, jpg.substr(0, jpg.size() * 2 / 3), "remature end"},
        {"garbage.jpg", image_format::jpeg, std::string("\xff\xd8\xff\xe0", 4) + std::string(40, '\0'), ""},
        {"notjpg.jpg", image_format::jpeg, png, ""},
        {"big.jpg", image_format::jpeg, big_jpg, "16384"},
        {"empty.bmp", image_format::bmp, "", ""},
        {"trunc.bmp", image_format::bmp, bmp.substr(0, 30), ""},
        {"short.bmp", image_format::bmp, bmp.substr(0, bmp.size() - 100), ""},
        {"garbage.bmp", image_format::bmp, "BM" + std::string(60, '\xff'), ""},
        {"notbmp.bmp", image_format::bmp, jpg, ""},
        {"big.bmp", image_format::bmp, big_bmp, "16384"},
    };
    for (auto& c : cases) {
        plexo_test::write_file(c.name, c.bytes);
        const std::string reason = decode_fails(c.format, c.name);
        // Only a fragment is searched for, which leaves the rest of the wording free; "remature
        // end" matches with a capital or a small p.
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
    }
}

// JPEG files built for the tests below: libjpeg's own encoder, then bytes spliced.
struct jpeg_options {
    int width = 64, height = 64;
    bool grey = true;
    bool simple_progression = false;
    // encode_jpeg only reads the script through this pointer, so the array must stay alive until
    // the call returns, and scan_count must give its length.
    const jpeg_scan_info* scans = nullptr;  // a scan script of its own
    int scan_count = 0;
    unsigned restart_interval = 0;  // in MCUs
};

// Encodes a made-up picture into memory. The standard error manager ends the process on a fatal
// libjpeg error, so there is no error path here.
std::string encode_jpeg(const jpeg_options& o) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // libjpeg allocates and grows the buffer itself and reports it through out and size. Both are
    // final only after jpeg_finish_compress, and the caller frees the buffer.
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = JDIMENSION(o.width);
    c.image_height = JDIMENSION(o.height);
    c.input_components = o.grey ? 1 : 3;
    c.in_color_space = o.grey ? JCS_GRAYSCALE : JCS_RGB;
    // Needs the input colour space set above, and resets the scan script and restart interval, so
    // those are set after it.
    jpeg_set_defaults(&c);
    if (o.simple_progression) jpeg_simple_progression(&c);
    // Comes after the simple progression, so an explicit script replaces it when both are asked
    // for.
    if (o.scans) {
        c.scan_info = o.scans;
        c.num_scans = o.scan_count;
    }
    c.restart_interval = o.restart_interval;
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> row(size_t(o.width) * size_t(c.input_components));
    while (c.next_scanline < c.image_height) {
        // Pixels depend only on their position, so equal options give equal files.
        for (size_t i = 0; i < row.size(); ++i) row[i] = JSAMPLE((i * 7 + c.next_scanline * 13) ^ (i / 5));
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    // The bytes are copied before the buffer is freed below.
    std::string bytes(reinterpret_cast<char*>(out), size);
    jpeg_destroy_compress(&c);
    std::free(out);
    return bytes;
}

// The file with its last scan (from the table that precedes it) repeated `times` more times.
std::string repeat_last_scan(const std::string& jpeg, int times) {
    // Searching from the end finds the last scan. Compressed data cannot imitate a marker, since
    // JPEG puts a zero byte after each 0xff in it.
    const size_t sos = jpeg.rfind("\xff\xda");
    const size_t dht = jpeg.rfind("\xff\xc4", sos);
    const size_t eoi = jpeg.rfind("\xff\xd9");
    // The copy starts at the nearest Huffman table before the scan, so that each repeat brings its
    // table along; without such a table it starts at the scan itself.
    const size_t from = dht != std::string::npos && dht < sos ? dht : sos;
    std::string scan = jpeg.substr(from, eoi - from), out = jpeg.substr(0, eoi);
    for (int i = 0; i < times; ++i) out += scan;
    return out + "\xff\xd9";
}

// A progressive file whose AC scan is repeated at full precision costs a pass over the
// whole image per scan and draws no warning: the number of scans itself is refused.
TEST_F(image_test, progressive_files_of_more_scans_than_the_budget_are_refused) {
    // The first scan carries coefficient 0 and the second coefficients 1 to 63, both at full
    // precision, for the single component of a grey picture.
    static const jpeg_scan_info script[2] = {{1, {0}, 0, 0, 0, 0}, {1, {0}, 1, 63, 0, 0}};
    jpeg_options o;
    o.scans = script;
    o.scan_count = 2;
    const std::string two_scans = encode_jpeg(o);
    // The file already has two scans, so this many repeats reach the limit exactly, the largest
    // number accepted. One repeat more, in over.jpg, is the smallest number refused.
    plexo_test::write_file("at.jpg", repeat_last_scan(two_scans, plexo::image_max_jpeg_scans - 2));
    plexo_test::write_file("over.jpg", repeat_last_scan(two_scans, plexo::image_max_jpeg_scans - 1));
    plexo_test::write_file("flood.jpg", repeat_last_scan(two_scans, 20000));
    const image at = decode_ok(image_format::jpeg, "at.jpg");
    EXPECT_EQ(at.width, 64);
    for (const char* name : {"over.jpg", "flood.jpg"}) {
        const std::string reason = decode_fails(image_format::jpeg, name);
        // The limit is put in from the constant, so changing it does not break this check.
        EXPECT_NE(reason.find("more than " + std::to_string(plexo::image_max_jpeg_scans) + " scans"), std::string::npos)
            << name << ": " << reason;
    }
    // Ordinary progressive files stay well inside the budget.
    jpeg_options colour;
    colour.grey = false;
    colour.simple_progression = true;
    plexo_test::write_file("simple.jpg", encode_jpeg(colour));
    decode_ok(image_format::jpeg, "simple.jpg");
}

// Data that libjpeg calls corrupt but would only warn about is refused like a premature end.
TEST_F(image_test, every_corrupt_data_warning_refuses_the_file) {
    const std::string baseline = encode_jpeg(jpeg_options{});
    std::string extraneous = baseline;  // bytes between two header markers
    // The three bytes go in just before the frame header, where a marker is expected.
    extraneous.insert(extraneous.find("\xff\xc0"), "\x01\x02\x03");
    std::string bad_code = baseline;  // entropy data of all one bits: no Huffman code
    {
        const size_t sos = bad_code.rfind("\xff\xda");
        // The scan header's length is big-endian and counts its own two bytes, so the data starts
        // at sos + 2 + length. For one component the length is 8 and the data starts at sos + 10.
        // The casts keep bytes above 127 from turning negative.
        const size_t data = sos + 2 + ((uint8_t(bad_code[sos + 2]) << 8) | uint8_t(bad_code[sos + 3]));
        // Each 0xff needs the zero after it to count as data; alone it would be read as a marker.
        for (size_t i = data + 4; i + 1 < data + 60; i += 2) bad_code[i] = '\xff', bad_code[i + 1] = '\0';
    }
    jpeg_options progressive;
    progressive.simple_progression = true;
    // The last scan of a simple progression adds the lowest bit of the coefficients. A second copy
    // adds a bit that is already there, which libjpeg reports as inconsistent progression, hence
    // the second wording accepted below.
    const std::string bogus = repeat_last_scan(encode_jpeg(progressive), 1);  // a refinement repeated
    jpeg_options restarts;
    // An interval of 1 puts a restart marker after each MCU, numbered in turn from RST0.
    restarts.restart_interval = 1;
    std::string resync = encode_jpeg(restarts);
    resync[resync.find("\xff\xd0") + 1] = '\xd3';  // RST3 where RST0 belongs
    const std::pair<const char*, std::string> cases[] = {
        {"extraneous.jpg", extraneous}, {"bad-code.jpg", bad_code}, {"bogus.jpg", bogus}, {"resync.jpg", resync}};
    for (const auto& [name, bytes] : cases) {
        plexo_test::write_file(name, bytes);
        const std::string reason = decode_fails(image_format::jpeg, name);
        EXPECT_TRUE(reason.find("Corrupt JPEG data") != std::string::npos ||
                    reason.find("Inconsistent progression") != std::string::npos)
            << name << ": " << reason;
    }
    // The undamaged file must decode, which shows that the refusals above come from the damage.
    plexo_test::write_file("baseline.jpg", baseline);
    decode_ok(image_format::jpeg, "baseline.jpg");
}

// A BMP header is checked against the bytes that are there before SDL allocates the pixels.
TEST_F(image_test, a_bmp_whose_file_cannot_hold_its_declared_pixels_is_refused_before_allocating) {
    std::string bmp = "BM" + std::string(12, '\0');
    bmp[10] = 54;  // pixels at byte 54
    // 16000 stays under the limit of 16384, so the size check alone would let the header through.
    // Its pixels would need 16000 * 16000 * 4 bytes, about a gigabyte.
    const uint8_t info[] = {40, 0, 0, 0, 0x80, 0x3e, 0, 0, 0x80, 0x3e, 0, 0, 1, 0, 32, 0};  // 16000 x 16000, 32 bits
    bmp.append(reinterpret_cast<const char*>(info), sizeof info);
    // Zeros fill the rest of the 40-byte info header and leave only 64 bytes, or 16 pixels, of
    // picture data.
    bmp.resize(54 + 64, '\0');
    plexo_test::write_file("declares.bmp", bmp);
    const std::string reason = decode_fails(image_format::bmp, "declares.bmp");
    EXPECT_NE(reason.find("header declares 16000 x 16000"), std::string::npos) << reason;
}

// Each image file is opened once: the size check and the decoder read the same bytes.
TEST_F(image_test, each_image_file_is_opened_once) {
    plexo_test::write_png_rgb("one.png", 4, 4, [](int, int) { return 0x102030u; });
    plexo_test::write_jpeg("one.jpg", 4, 4, [](int, int) { return 0x102030u; });
    plexo_test::write_bmp("one.bmp", 4, 4, [](int, int) { return 0x102030u; });
    const std::pair<const char*, image_format> files[] = {
        {"one.png", image_format::png}, {"one.jpg", image_format::jpeg}, {"one.bmp", image_format::bmp}};
    for (const auto& [name, format] : files) {
        // Non-blocking, so that the read loop below ends when the queue is empty instead of
        // waiting for another event.
        const int in = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ASSERT_GE(in, 0);
        // Closes too: inotify merges two identical events in a row into one.
        ASSERT_GE(inotify_add_watch(in, name, IN_OPEN | IN_CLOSE_NOWRITE), 0);
        decode_ok(format, name);
        int opens = 0;
        // The buffer is read as inotify_event structures and so needs their alignment.
        alignas(inotify_event) char buffer[4096];
        // One read can return several events, each followed by len bytes of name, so the step to
        // the next one is the structure's size plus len.
        for (ssize_t n; (n = read(in, buffer, sizeof buffer)) > 0;)
            for (char* p = buffer; p < buffer + n; p += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(p)->len)
                opens += (reinterpret_cast<inotify_event*>(p)->mask & IN_OPEN) != 0;
        close(in);
        EXPECT_EQ(opens, 1) << name;
    }
}

// Only regular files are read: a named pipe is refused at once instead of waiting for a
// writer, and a folder is refused too.
TEST_F(image_test, only_regular_files_are_read) {
    ASSERT_EQ(mkfifo("pipe.png", 0600), 0);
    std::filesystem::create_directory("folder.png");
    alarm(20);  // a reader that waits on the pipe ends the test instead of hanging it
    EXPECT_NE(decode_fails(image_format::png, "pipe.png").find("not a regular file"), std::string::npos);
    // Cancels the timer, which would otherwise end the process during a later test.
    alarm(0);
    EXPECT_NE(decode_fails(image_format::png, "folder.png").find("folder"), std::string::npos);
}

TEST_F(image_test, cache_copies_are_lossless_bmp_and_baseline_jpeg_at_quality_80) {
    // 33 x 17 is one pixel past a multiple of 16 both ways, so the JPEG's last blocks are only
    // partly filled by the picture.
    image img;
    img.width = 33;
    img.height = 17;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) img.texels.push_back(0xAB000000u | uint32_t(x * 7) << 16 | uint32_t(y * 13) << 8 | uint32_t(x ^ y));
    std::string reason;
    ASSERT_TRUE(plexo::image_save_bmp("copy.bmp", img, reason)) << reason;
    // The top byte 0xAB is expected to be lost, since a decoded BMP has 0 there.
    expect_texels(decode_ok(image_format::bmp, "copy.bmp"), 33, 17, [&](int x, int y) { return img.texels[y * 33 + x] & 0xFFFFFF; }, "bmp copy");

    // The encoder writes through a temporary of its own, never through a fixed name that
    // another writer (or a link planted there) could share.
    plexo_test::write_file("copy.jpg.part", "another writer's");
    ASSERT_TRUE(plexo::image_save_jpeg("copy.jpg", img, 80, reason)) << reason;
    EXPECT_EQ(plexo_test::read_file("copy.jpg.part"), "another writer's");
    // The planted file goes first, so that the search below can only find temporaries left by the
    // encoder.
    std::filesystem::remove("copy.jpg.part");
    for (const auto& e : std::filesystem::directory_iterator("."))
        EXPECT_EQ(e.path().filename().string().find(".part"), std::string::npos) << e.path() << " left behind";
    // The file is sequential and carries quality 80's tables.
    FILE* f = std::fopen("copy.jpg", "rb");
    ASSERT_NE(f, nullptr);
    jpeg_decompress_struct d;
    jpeg_error_mgr de;
    d.err = jpeg_std_error(&de);
    jpeg_create_decompress(&d);
    jpeg_stdio_src(&d, f);
    // The header is enough: it brings in the quantisation tables and the progressive flag without
    // decoding a pixel.
    jpeg_read_header(&d, TRUE);
    EXPECT_FALSE(d.progressive_mode);
    // This compressor writes nothing. It only lets libjpeg compute the tables of quality 80 to
    // compare with, and so needs no destination.
    jpeg_compress_struct c;
    jpeg_error_mgr ce;
    c.err = jpeg_std_error(&ce);
    jpeg_create_compress(&c);
    c.in_color_space = JCS_RGB;
    c.input_components = 3;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 80, TRUE);
    // Table 0 serves brightness and table 1 the colour channels.
    for (int t = 0; t < 2; ++t) {
        ASSERT_NE(d.quant_tbl_ptrs[t], nullptr);
        for (int i = 0; i < DCTSIZE2; ++i)
            ASSERT_EQ(d.quant_tbl_ptrs[t]->quantval[i], c.quant_tbl_ptrs[t]->quantval[i]) << "table " << t;
    }
    jpeg_destroy_compress(&c);
    jpeg_destroy_decompress(&d);
    // Closed after the decompressor is destroyed, because its source reads from this stream.
    std::fclose(f);

    // A copy that cannot be written leaves no file behind.
    EXPECT_FALSE(plexo::image_save_jpeg("no/such/folder/x.jpg", img, 80, reason));
    EXPECT_FALSE(plexo::image_save_bmp("no/such/folder/x.bmp", img, reason));
    EXPECT_FALSE(reason.empty());
}

// The PNG writer, by kind: what the decoder reads back, and the file's own colour type.
TEST_F(image_test, png_copies_keep_their_kind_losslessly) {
    image img;
    img.width = 19;
    img.height = 11;
    // All four bytes vary, the top one too, so that the rgba case shows whether alpha survives.
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) img.texels.push_back(uint32_t(x * 13) << 24 | uint32_t(x * 7) << 16 | uint32_t(y * 23) << 8 | uint32_t(x ^ y * 5));
    // An rgb copy comes back with top byte 0, because the file has no transparency. A grey copy
    // keeps only the lowest byte, so 0x01020304 comes back as 0x00040404.
    const struct {
        plexo::png_kind kind;
        int colour_type;
        uint32_t (*expect)(uint32_t);
    } cases[] = {
        {plexo::png_kind::rgb, PNG_COLOR_TYPE_RGB, [](uint32_t t) { return t & 0x00FFFFFFu; }},
        {plexo::png_kind::rgba, PNG_COLOR_TYPE_RGB_ALPHA, [](uint32_t t) { return t; }},
        {plexo::png_kind::grey, PNG_COLOR_TYPE_GRAY, [](uint32_t t) { return (t & 0xFFu) * 0x010101u; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.kind));
        std::string reason;
        // The name is the same for each kind, so the second and third saves must also replace an
        // existing file.
        ASSERT_TRUE(plexo::image_save_png("copy.png", img, reason, c.kind)) << reason;
        EXPECT_FALSE(plexo_test::file_exists("copy.png.part"));
        expect_texels(decode_ok(image_format::png, "copy.png"), 19, 11, [&](int x, int y) { return c.expect(img.texels[y * 19 + x]); }, "png copy");
        FILE* f = std::fopen("copy.png", "rb");
        ASSERT_NE(f, nullptr);
        png_structp p = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(p);
        png_init_io(p, f);
        // Reads the chunks before the pixel data. No transform has been asked for, so the values
        // below are those stored in the file.
        png_read_info(p, info);
        EXPECT_EQ(png_get_color_type(p, info), c.colour_type);
        EXPECT_EQ(png_get_bit_depth(p, info), 8);
        EXPECT_EQ(png_get_interlace_type(p, info), PNG_INTERLACE_NONE);
        png_destroy_read_struct(&p, &info, nullptr);
        std::fclose(f);
    }
    // Refusals leave no file: a missing folder, texels that do not fill the size, no size.
    std::string reason;
    EXPECT_FALSE(plexo::image_save_png("no/such/folder/x.png", img, reason));
    EXPECT_FALSE(reason.empty());
    image short_img = img;
    // Leaves 208 texels for a size of 19 x 11 = 209.
    short_img.texels.pop_back();
    EXPECT_FALSE(plexo::image_save_png("short.png", short_img, reason));
    EXPECT_NE(reason.find("not width x height"), std::string::npos) << reason;
    EXPECT_FALSE(plexo::image_save_png("empty.png", image{}, reason));
    EXPECT_FALSE(plexo_test::file_exists("short.png") || plexo_test::file_exists("empty.png"));
}

// Two programs writing the same copy at once (two games in one folder): every state of the
// file that a reader can see is one writer's whole copy, never a mix of both.
TEST_F(image_test, two_writers_of_one_copy_never_mix) {
    image a, b;
    a.width = b.width = 512;  // copies of some 300 KB: written in many pieces
    a.height = b.height = 512;
    for (int i = 0; i < 512 * 512; ++i) {
        // The unsigned factor makes the product wrap modulo 2^32, which is well defined, and gives
        // noise that compresses badly.
        a.texels.push_back(uint32_t(i * 2654435761u) & 0xFFFFFF);
        b.texels.push_back(uint32_t(i * 40503u + 77) & 0xFFFFFF);
    }
    std::string reason;
    ASSERT_TRUE(plexo::image_save_jpeg("a.jpg", a, 80, reason)) << reason;
    ASSERT_TRUE(plexo::image_save_jpeg("b.jpg", b, 80, reason)) << reason;
    const std::string whole_a = plexo_test::read_file("a.jpg"), whole_b = plexo_test::read_file("b.jpg");
    // If the two copies were equal, a mix of them could not be noticed.
    ASSERT_NE(whole_a, whole_b);
    std::filesystem::create_directory("cache");
    pid_t writers[2];
    for (int w = 0; w < 2; ++w) {
        writers[w] = fork();
        ASSERT_GE(writers[w], 0);
        // The child leaves through _exit, so it neither goes on with the tests nor runs the exit
        // handlers inherited from the parent.
        if (writers[w] == 0) {
            std::string why;
            for (int round = 0; round < 20; ++round)
                if (!plexo::image_save_jpeg("cache/copy.jpg", w ? b : a, 80, why)) _exit(1);
            _exit(0);
        }
    }
    int seen = 0;
    for (int alive = 2; alive > 0;) {
        const std::string now = plexo_test::read_file("cache/copy.jpg");
        // No copy exists until a writer has finished its first one, so an empty read is skipped
        // and not counted.
        if (!now.empty()) {
            ASSERT_TRUE(now == whole_a || now == whole_b) << "a mixed copy of " << now.size() << " bytes";
            ++seen;
        }
        // Counted afresh in each round. With WNOHANG, waitpid gives 0 while a child runs, its pid
        // once when it has ended, and -1 after that, so only running children add to the sum.
        alive = 0;
        for (pid_t p : writers) alive += waitpid(p, nullptr, WNOHANG) == 0;
    }
    for (pid_t p : writers) waitpid(p, nullptr, 0);
    // Without this, a loop that found no copy at all would pass having checked nothing.
    EXPECT_GT(seen, 0);
    const std::string last = plexo_test::read_file("cache/copy.jpg");
    EXPECT_TRUE(last == whole_a || last == whole_b);
    for (const auto& e : std::filesystem::directory_iterator("cache"))
        EXPECT_EQ(e.path().filename(), "copy.jpg") << "a temporary was left behind";
}

// The whole path is searched, folders included, and "jpg" wins over "png". "tree.jpeg" contains
// neither, so it falls through to BMP like any other name.
TEST_F(image_test, the_decoder_is_chosen_by_substrings_of_the_path) {
    EXPECT_EQ(plexo::image_format_for("a/b.jpg"), image_format::jpeg);
    EXPECT_EQ(plexo::image_format_for("jpgs/x.png"), image_format::jpeg);  // "jpg" wins
    EXPECT_EQ(plexo::image_format_for("png/tree.bmp"), image_format::png);
    EXPECT_EQ(plexo::image_format_for("tree.jpeg"), image_format::bmp);
    EXPECT_EQ(plexo::image_format_for("tree.bmp"), image_format::bmp);
}

}  // namespace
