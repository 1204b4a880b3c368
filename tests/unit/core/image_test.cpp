// image_test.cpp
// The codecs behind the texture loader: every PNG kind through libpng's transforms, JPEG
// colour, grey, CMYK and progressive files, BMP depths through SDL, the copies the cache
// writes, and the refusal of broken, truncated and oversized files.
#include <gtest/gtest.h>

#include <png.h>
#include <zlib.h>
#include <cstdio>  // before jpeglib.h
#include <jpeglib.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "core/image.h"
#include "image_writers.h"

namespace {

using plexo::image;
using plexo::image_format;
using plexo_test::engine_fixture;

class image_test : public engine_fixture {};

image decode_ok(image_format f, const std::string& path) {
    image img;
    std::string reason;
    EXPECT_TRUE(plexo::image_decode(f, path, img, reason)) << path << ": " << reason;
    return img;
}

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
            for (int shift : {0, 8, 16})
                ASSERT_LE(std::abs(int((got >> shift) & 255) - int((exp >> shift) & 255)), tolerance)
                    << what << " at " << x << "," << y << std::hex << " got " << got << " want " << exp;
        }
}

uint32_t argb(unsigned a, unsigned r, unsigned g, unsigned b) { return a << 24 | r << 16 | g << 8 | b; }

struct png_case {
    const char* name;
    int colour_type, depth;
    bool interlaced;
    std::vector<uint8_t> palette, trns;
    std::vector<int> trns_colour;
};

// The texel each sample set should give: the rules of the loader, written out plainly.
uint32_t png_expected(const png_case& c, const std::function<int(int, int, int)>& s, int x, int y) {
    const int max = (1 << c.depth) - 1;
    auto eight = [&](int v) { return c.depth == 16 ? unsigned(v >> 8) : unsigned(v * 255 / max); };
    switch (c.colour_type) {
        case PNG_COLOR_TYPE_RGB: {
            unsigned a = 0;
            if (!c.trns_colour.empty())
                a = (s(x, y, 0) == c.trns_colour[0] && s(x, y, 1) == c.trns_colour[1] && s(x, y, 2) == c.trns_colour[2]) ? 0 : 255;
            return argb(a, eight(s(x, y, 0)), eight(s(x, y, 1)), eight(s(x, y, 2)));
        }
        case PNG_COLOR_TYPE_RGB_ALPHA:
            return argb(eight(s(x, y, 3)), eight(s(x, y, 0)), eight(s(x, y, 1)), eight(s(x, y, 2)));
        case PNG_COLOR_TYPE_GRAY: {
            const unsigned v = eight(s(x, y, 0));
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
            const unsigned a = c.trns.empty() ? 0 : (size_t(i) < c.trns.size() ? c.trns[i] : 255);
            return argb(a, c.palette[i * 3], c.palette[i * 3 + 1], c.palette[i * 3 + 2]);
        }
    }
    return 0;
}

TEST_F(image_test, every_png_kind_becomes_bgra_texels) {
    std::vector<uint8_t> pal;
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
        const int entries = int(c.palette.size() / 3);
        s.samples = c.colour_type == PNG_COLOR_TYPE_PALETTE
                        ? std::function<int(int, int, int)>([&](int x, int y, int) { return (x * 7 + y * 3) % entries; })
                        : std::function<int(int, int, int)>(samples);
        const std::string path = std::string(c.name) + ".png";
        plexo_test::write_png(path, s);
        const image img = decode_ok(image_format::png, path);
        expect_texels(img, w, h, [&](int x, int y) { return png_expected(c, s.samples, x, y); }, c.name);
    }
}

TEST_F(image_test, jpeg_colour_grey_cmyk_and_progressive_files_decode_with_top_byte_ff) {
    auto blocks = [](int x, int y) { return ((x / 8 + y / 8) % 2) ? 0x00123456u : 0x00F0A040u; };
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
    auto colours = [](int x, int y) { return uint32_t(0x7F000000u | (x * 40) << 16 | (y * 30) << 8 | (x ^ y)); };
    plexo_test::write_bmp("b24.bmp", 6, 5, colours, 24);
    expect_texels(decode_ok(image_format::bmp, "b24.bmp"), 6, 5, [&](int x, int y) { return colours(x, y) & 0xFFFFFF; }, "24-bit");
    plexo_test::write_bmp("b32.bmp", 6, 5, colours, 32);
    expect_texels(decode_ok(image_format::bmp, "b32.bmp"), 6, 5, [&](int x, int y) { return colours(x, y) & 0xFFFFFF; }, "32-bit");
    // 8-bit: entry i is (i, 255 - i, i / 2).
    plexo_test::write_bmp("b8.bmp", 7, 3, [](int x, int y) { return uint32_t(x * 30 + y); }, 8);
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
    big_png.replace(16, 4, std::string("\x00\x00\x4e\x20", 4));
    {
        const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(big_png.data() + 12), 17));
        const char be[4] = {char(crc >> 24), char(crc >> 16), char(crc >> 8), char(crc)};
        big_png.replace(29, 4, be, 4);
    }
    std::string big_jpg = jpg;
    const size_t sof = big_jpg.find("\xff\xc0");
    ASSERT_NE(sof, std::string::npos);
    big_jpg.replace(sof + 5, 4, std::string("\x00\x0a\x4e\x21", 4));  // 10 rows of 20001
    std::string big_bmp = bmp;
    big_bmp.replace(18, 4, std::string("\x20\x4e\x00\x00", 4));  // width 20000
    std::string crc_png = png;
    crc_png[20] ^= 1;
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
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
    }
}

TEST_F(image_test, cache_copies_are_lossless_bmp_and_baseline_jpeg_at_quality_80) {
    image img;
    img.width = 33;
    img.height = 17;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) img.texels.push_back(0xAB000000u | uint32_t(x * 7) << 16 | uint32_t(y * 13) << 8 | uint32_t(x ^ y));
    std::string reason;
    ASSERT_TRUE(plexo::image_save_bmp("copy.bmp", img, reason)) << reason;
    expect_texels(decode_ok(image_format::bmp, "copy.bmp"), 33, 17, [&](int x, int y) { return img.texels[y * 33 + x] & 0xFFFFFF; }, "bmp copy");

    ASSERT_TRUE(plexo::image_save_jpeg("copy.jpg", img, 80, reason)) << reason;
    EXPECT_FALSE(plexo_test::file_exists("copy.jpg.part"));
    // The file is sequential and carries quality 80's tables.
    FILE* f = std::fopen("copy.jpg", "rb");
    ASSERT_NE(f, nullptr);
    jpeg_decompress_struct d;
    jpeg_error_mgr de;
    d.err = jpeg_std_error(&de);
    jpeg_create_decompress(&d);
    jpeg_stdio_src(&d, f);
    jpeg_read_header(&d, TRUE);
    EXPECT_FALSE(d.progressive_mode);
    jpeg_compress_struct c;
    jpeg_error_mgr ce;
    c.err = jpeg_std_error(&ce);
    jpeg_create_compress(&c);
    c.in_color_space = JCS_RGB;
    c.input_components = 3;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 80, TRUE);
    for (int t = 0; t < 2; ++t) {
        ASSERT_NE(d.quant_tbl_ptrs[t], nullptr);
        for (int i = 0; i < DCTSIZE2; ++i)
            ASSERT_EQ(d.quant_tbl_ptrs[t]->quantval[i], c.quant_tbl_ptrs[t]->quantval[i]) << "table " << t;
    }
    jpeg_destroy_compress(&c);
    jpeg_destroy_decompress(&d);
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
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) img.texels.push_back(uint32_t(x * 13) << 24 | uint32_t(x * 7) << 16 | uint32_t(y * 23) << 8 | uint32_t(x ^ y * 5));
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
        ASSERT_TRUE(plexo::image_save_png("copy.png", img, reason, c.kind)) << reason;
        EXPECT_FALSE(plexo_test::file_exists("copy.png.part"));
        expect_texels(decode_ok(image_format::png, "copy.png"), 19, 11, [&](int x, int y) { return c.expect(img.texels[y * 19 + x]); }, "png copy");
        FILE* f = std::fopen("copy.png", "rb");
        ASSERT_NE(f, nullptr);
        png_structp p = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(p);
        png_init_io(p, f);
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
    short_img.texels.pop_back();
    EXPECT_FALSE(plexo::image_save_png("short.png", short_img, reason));
    EXPECT_NE(reason.find("not width x height"), std::string::npos) << reason;
    EXPECT_FALSE(plexo::image_save_png("empty.png", image{}, reason));
    EXPECT_FALSE(plexo_test::file_exists("short.png") || plexo_test::file_exists("empty.png"));
}

TEST_F(image_test, the_decoder_is_chosen_by_substrings_of_the_path) {
    EXPECT_EQ(plexo::image_format_for("a/b.jpg"), image_format::jpeg);
    EXPECT_EQ(plexo::image_format_for("jpgs/x.png"), image_format::jpeg);  // "jpg" wins
    EXPECT_EQ(plexo::image_format_for("png/tree.bmp"), image_format::png);
    EXPECT_EQ(plexo::image_format_for("tree.jpeg"), image_format::bmp);
    EXPECT_EQ(plexo::image_format_for("tree.bmp"), image_format::bmp);
}

}  // namespace
