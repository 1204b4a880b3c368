// texture_test.cpp
// The texture loader through tx_load / load_file: what a load changes and keeps, the cache
// folder rules, masked copies, and refused files that change nothing.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <vector>

#include "core/error.h"
#include "core/pool.h"
#include "core/texture.h"
#include "core/vary.h"
#include "image_writers.h"

namespace {

using plexo_test::engine_fixture;
using plexo_test::file_exists;

class texture_test : public engine_fixture {
protected:
    std::vector<uint32_t> texels(int id) {
        const plexo::ttexture& t = plexo::texture_at(id);
        if (!t.texels) return {};
        return std::vector<uint32_t>(t.texels, t.texels + size_t(t.width) * t.height);
    }
    uint32_t texel(int id, int x, int y) { return plexo::texture_at(id).texels[size_t(y) * 512 + x]; }
    std::vector<std::string> cache_files() {
        std::vector<std::string> names;
        if (!std::filesystem::is_directory("cache")) return names;
        for (auto& e : std::filesystem::directory_iterator("cache")) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
};

uint32_t pattern_a(int x, int y) { return 0xFF000000u | uint32_t(x) << 12 | uint32_t(y); }
uint32_t pattern_b(int x, int y) { return 0x80000000u | uint32_t(x ^ y) << 8 | 0x5A; }

TEST_F(texture_test, first_load_allocates_and_registers_the_texel_block) {
    plexo::tx_load(3, "missing.png", 0);  // a missing file: silent, but the block exists
    const plexo::ttexture& t = plexo::texture_at(3);
    ASSERT_NE(t.texels, nullptr);
    EXPECT_EQ(texels(3), std::vector<uint32_t>(512 * 512, 0));
    const plexo_buffer b = plexo::designation_resolve(PLEXO_DESIG_TEXTURE0 + 3);
    EXPECT_EQ(b.data, reinterpret_cast<uint8_t*>(t.texels));
    EXPECT_EQ(b.size, 512 * 512 * 4);
    EXPECT_EQ(b.width, 512);
    EXPECT_EQ(b.height, 512);
    EXPECT_GE(b.guard_before, 512);
    EXPECT_GE(b.guard_after, 497);
    EXPECT_FALSE(file_exists("cache"));
}

TEST_F(texture_test, a_small_image_leaves_the_rest_of_the_block_and_a_large_one_is_cut) {
    plexo_test::write_png_rgba("a.png", 512, 512, pattern_a);
    plexo_test::write_png_rgba("small.png", 256, 256, pattern_b);
    plexo_test::write_png_rgba("large.png", 1024, 600, pattern_b);
    plexo::tx_load(0, "a.png", 0);
    plexo::tx_load(0, "small.png", 0);
    for (int y = 0; y < 512; y += 3)
        for (int x = 0; x < 512; x += 5)
            ASSERT_EQ(texel(0, x, y), (x < 256 && y < 256) ? pattern_b(x, y) : pattern_a(x, y)) << x << "," << y;
    ASSERT_EQ(texel(0, 255, 255), pattern_b(255, 255));
    ASSERT_EQ(texel(0, 256, 255), pattern_a(256, 255));
    ASSERT_EQ(texel(0, 255, 256), pattern_a(255, 256));
    plexo::tx_load(1, "large.png", 0);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) ASSERT_EQ(texel(1, x, y), pattern_b(x, y));
    EXPECT_TRUE(cache_files().empty()) << "PNG files are never copied";
}

TEST_F(texture_test, texel_top_bytes_follow_the_source_format) {
    plexo_test::write_bmp("red.bmp", 4, 4, [](int, int) { return 0x00FF0000u; });
    plexo::tx_load(2, "red.bmp", 0);
    EXPECT_EQ(texel(2, 0, 0), 0x00FF0000u);
    EXPECT_EQ(texel(2, 3, 3), 0x00FF0000u);
    plexo_test::write_jpeg("solid.jpg", 16, 16, [](int, int) { return 0x00123456u; }, 100);
    plexo::tx_load(4, "solid.jpg", 0);
    const uint32_t t = texel(4, 5, 5);
    EXPECT_EQ(t >> 24, 0xFFu);
    EXPECT_NEAR(int((t >> 16) & 255), 0x12, 2);
    EXPECT_NEAR(int((t >> 8) & 255), 0x34, 2);
    EXPECT_NEAR(int(t & 255), 0x56, 2);
    plexo_test::write_png_rgb("opaque.png", 2, 2, [](int, int) { return 0x00ABCDEFu; });
    plexo::tx_load(5, "opaque.png", 0);
    EXPECT_EQ(texel(5, 1, 1), 0x00ABCDEFu) << "a PNG without alpha gives top byte 0";
}

TEST_F(texture_test, unmasked_bmp_gets_a_jpeg_copy_that_the_next_load_reads) {
    plexo_test::write_bmp("Tree.BMP", 8, 8, [](int x, int) { return x < 4 ? 0x00FF0000u : 0x000000FFu; });
    plexo::tx_load(6, "Tree.BMP", 0);
    EXPECT_EQ(texel(6, 0, 0), 0x00FF0000u) << "the first load decodes the BMP itself";
    EXPECT_EQ(cache_files(), std::vector<std::string>{"tree.jpg"}) << "lower-cased cache name";
    // The copy is what later loads read: the source may go, and the texels are JPEG texels.
    std::filesystem::remove("Tree.BMP");
    plexo::tx_load(7, "tree.bmp", 0);
    EXPECT_EQ(texel(7, 0, 0) >> 24, 0xFFu);
    EXPECT_NEAR(int((texel(7, 1, 1) >> 16) & 255), 255, 8);
    EXPECT_NEAR(int(texel(7, 6, 6) & 255), 255, 8);
}

TEST_F(texture_test, masked_bmp_gets_a_lossless_copy_under_its_own_name) {
    auto keyed = [](int x, int y) { return (x + y) % 3 ? 0x00FF00FFu : uint32_t(x * 20) << 8; };
    plexo_test::write_bmp("sprite.bmp", 9, 9, keyed);
    plexo::tx_load(8, "sprite.bmp", 1);
    EXPECT_TRUE(plexo::texture_at(8).masked);
    EXPECT_EQ(cache_files(), std::vector<std::string>{"sprite.bmp"});
    std::filesystem::remove("sprite.bmp");
    plexo::tx_load(9, "sprite.bmp", 0);  // reads cache/sprite.bmp, bit for bit
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) ASSERT_EQ(texel(9, x, y), keyed(x, y));
    EXPECT_FALSE(plexo::texture_at(9).masked) << "masked 0 leaves the flag as it was";
}

TEST_F(texture_test, setsolid_clears_the_mask_so_the_next_copy_is_a_jpeg) {
    plexo_test::write_bmp("one.bmp", 4, 4, [](int, int) { return 0x00102030u; });
    plexo_test::write_bmp("two.bmp", 4, 4, [](int, int) { return 0x00405060u; });
    plexo::tx_load(10, "one.bmp", 1);
    plexo::tx_load(10, "two.bmp", 0);  // still masked from the first load
    EXPECT_EQ(cache_files(), (std::vector<std::string>{"one.bmp", "two.bmp"}));
    plexo::tx_setsolid(10, 0x123456);
    EXPECT_FALSE(plexo::texture_at(10).masked);
    EXPECT_EQ(plexo::texture_at(10).colour, 0x123456u);
    EXPECT_EQ(texel(10, 0, 0), 0x00405060u) << "tx_setsolid changes no texel";
    plexo_test::write_bmp("three.bmp", 4, 4, [](int, int) { return 0x00708090u; });
    plexo::tx_load(10, "three.bmp", 0);
    EXPECT_EQ(cache_files(), (std::vector<std::string>{"one.bmp", "three.jpg", "two.bmp"}));
}

TEST_F(texture_test, png_names_are_never_copied_but_a_cache_file_of_that_name_is_read) {
    plexo_test::write_png_rgb("pic.png", 3, 3, [](int, int) { return 0x00111111u; });
    plexo::tx_load(11, "pic.png", 0);
    plexo::tx_load(11, "pic.png", 1);
    EXPECT_FALSE(file_exists("cache"));
    std::filesystem::create_directory("cache");
    plexo_test::write_png_rgb("cache/pic.png", 3, 3, [](int, int) { return 0x00222222u; });
    plexo::tx_load(11, "pic.png", 0);
    EXPECT_EQ(texel(11, 1, 1), 0x00222222u);
}

TEST_F(texture_test, a_folder_named_png_sends_a_bmp_to_the_png_decoder) {
    std::filesystem::create_directory("png");
    plexo_test::write_bmp("png/tree.bmp", 4, 4, [](int, int) { return 0x00FF0000u; });
    plexo::tx_load(12, "missing.bmp", 0);  // allocate the block
    std::vector<uint32_t> before = texels(12);
    try {
        plexo::tx_load(12, "png/tree.bmp", 0);
        FAIL() << "no IOError";
    } catch (const plexo::script_error& e) {
        EXPECT_EQ(e.kind, plexo::error_kind::io_error);
        EXPECT_NE(std::string(e.what()).find("png/tree.bmp"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("PNG"), std::string::npos) << e.what();
    }
    EXPECT_EQ(texels(12), before);
    EXPECT_TRUE(cache_files().empty());
}

TEST_F(texture_test, a_masked_load_neither_writes_nor_reads_a_jpeg_copy) {
    plexo_test::write_jpeg("photo.jpg", 8, 8, [](int, int) { return 0x00808080u; });
    plexo::tx_load(13, "photo.jpg", 1);
    EXPECT_EQ(texel(13, 0, 0) >> 24, 0xFFu);
    EXPECT_TRUE(cache_files().empty()) << "a copy named .jpg would never serve a masked load";
    plexo::tx_load(13, "photo.jpg", 0);  // unmasked (the flag stays set): still no copy
    plexo::tx_setsolid(13, 0);
    plexo::tx_load(13, "photo.jpg", 0);
    EXPECT_EQ(cache_files(), std::vector<std::string>{"photo.jpg"});

    // A JPEG copy that an unmasked load left (as init_plexo's skin load once did) is passed
    // over by a masked load, which decodes the source and writes its lossless copy.
    auto keyed = [](int x, int y) { return (x + y) % 2 ? 0x00FF00FFu : 0x00204060u; };
    plexo_test::write_bmp("skin.bmp", 4, 4, keyed);
    plexo::tx_load(14, "skin.bmp", 0);
    EXPECT_EQ(texel(14, 1, 0), 0x00FF00FFu) << "the first load decoded the source";
    plexo::tx_load(14, "skin.bmp", 0);
    EXPECT_NE(texel(14, 1, 0), 0x00FF00FFu) << "unmasked loads read the JPEG copy";
    plexo::tx_load(14, "skin.bmp", 1);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) ASSERT_EQ(texel(14, x, y), keyed(x, y)) << x << "," << y;
    EXPECT_EQ(cache_files(), (std::vector<std::string>{"photo.jpg", "skin.bmp", "skin.jpg"}));
    std::filesystem::remove("skin.bmp");
    plexo::tx_setsolid(14, 0);
    plexo::tx_load(14, "skin.bmp", 1);  // from the lossless copy now
    EXPECT_EQ(texel(14, 1, 0), 0x00FF00FFu);
}

TEST_F(texture_test, refused_files_change_no_texel_and_write_no_copy) {
    plexo_test::write_png_rgb("good.png", 20, 20, [](int x, int y) { return uint32_t(x * 5 + y); });
    plexo_test::write_jpeg("good.jpg", 20, 20, [](int x, int y) { return uint32_t(x * 5 + y); });
    plexo_test::write_bmp("good.bmp", 20, 20, [](int x, int y) { return uint32_t(x * 5 + y); });
    const std::string png = plexo_test::read_file("good.png"), jpg = plexo_test::read_file("good.jpg"),
                      bmp = plexo_test::read_file("good.bmp");
    std::filesystem::remove("good.jpg");
    std::filesystem::remove("good.bmp");
    const std::pair<const char*, std::string> cases[] = {
        {"trunc.png", png.substr(0, png.size() / 2)},
        {"corrupt.png", png.substr(0, 40) + std::string(30, '\x55') + png.substr(70)},
        {"trunc.jpg", jpg.substr(0, jpg.size() / 2)},
        {"corrupt.jpg", std::string("\xff\xd8\xff\xdb", 4) + std::string(50, '\x01')},
        {"trunc.bmp", bmp.substr(0, 60)},
        {"corrupt.bmp", "BM" + std::string(80, '\x7f')},
    };
    plexo::tx_load(14, "good.png", 0);
    const std::vector<uint32_t> before = texels(14);
    for (const auto& [name, bytes] : cases) {
        plexo_test::write_file(name, bytes);
        for (int masked : {0, 1}) {
            try {
                plexo::tx_load(14, name, masked);
                ADD_FAILURE() << name << " loaded";
            } catch (const plexo::script_error& e) {
                EXPECT_EQ(e.kind, plexo::error_kind::io_error) << name;
                EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
            }
            EXPECT_FALSE(plexo::texture_at(14).masked) << "a refused masked load keeps the flag as it was";
            EXPECT_EQ(texels(14), before) << name;
        }
    }
    EXPECT_TRUE(cache_files().empty());
}

TEST_F(texture_test, an_unwritable_cache_costs_only_the_copy) {
    plexo_test::write_file("cache", "a file stands where the folder would be");
    plexo_test::write_bmp("blue.bmp", 2, 2, [](int, int) { return 0x000000FFu; });
    testing::internal::CaptureStderr();
    plexo::tx_load(15, "blue.bmp", 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(texel(15, 1, 1), 0x000000FFu);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("cache/blue.jpg"), std::string::npos) << err;
    EXPECT_EQ(plexo_test::read_file("cache"), "a file stands where the folder would be");
}

TEST_F(texture_test, ids_outside_the_table_are_refused) {
    for (int id : {-1, 32, 1000}) {
        try {
            plexo::tx_load(id, "x.png", 0);
            ADD_FAILURE() << id;
        } catch (const plexo::script_error& e) {
            EXPECT_EQ(e.kind, plexo::error_kind::value_error);
            EXPECT_EQ(std::string(e.what()), "tx_load: id_tx must be in 0..31, got " + std::to_string(id));
        }
        try {
            plexo::tx_setsolid(id, 0);
            ADD_FAILURE() << id;
        } catch (const plexo::script_error& e) {
            EXPECT_EQ(std::string(e.what()), "tx_setsolid: id_tx must be in 0..31, got " + std::to_string(id));
        }
    }
}

TEST_F(texture_test, destroying_the_table_frees_and_withdraws_every_block) {
    plexo::tx_load(20, "missing.png", 0);
    plexo::tx_load(21, "missing.png", 0);
    const size_t in_use = plexo::pool_blocks_in_use();
    plexo::texture_table_destroy();
    EXPECT_EQ(plexo::pool_blocks_in_use(), in_use - 2);
    EXPECT_EQ(plexo::designation_resolve(PLEXO_DESIG_TEXTURE0 + 20).data, nullptr);
    plexo::texture_table_create();
}

}  // namespace
