// texture_test.cpp
// The texture loader through tx_load / load_file: what a load changes and keeps, the cache
// folder rules, masked copies, and refused files that change nothing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "core/error.h"
#include "core/hints.h"
#include "core/options.h"
#include "core/pool.h"
#include "core/texture.h"
#include "core/vary.h"
#include "image_writers.h"

namespace {

using plexo_test::engine_fixture;
using plexo_test::file_exists;

// Writes small picture files into the working directory, loads them through tx_load and compares
// what comes out: the texels, the masked flag, the sorted names in the cache folder, and the kind
// and text of a refusal. The helpers read the shared texture table by id and the folder "cache" by
// relative name, so the tests rely on starting without that folder. Many tests load twice in a set
// order, since the first load leaves a copy or a flag that the second one meets. Deleting the
// source, or giving the copy other colours, shows which of the two files was decoded.
class texture_test : public engine_fixture {
protected:
    // Takes a snapshot by value, so a block saved before a load can be compared with the block
    // after it. A texture without a block gives an empty vector, which differs from a zeroed block
    // of 512 * 512 texels.
    std::vector<uint32_t> texels(int id) {
        const plexo::ttexture& t = plexo::texture_at(id);
        if (!t.texels) return {};
        return std::vector<uint32_t>(t.texels, t.texels + size_t(t.width) * t.height);
    }
    // Indexes with the fixed row length of 512, whatever the size of the loaded picture: (3, 3) is
    // texel 1539. There is no null check, so a load must have made the block before this is
    // called.
    uint32_t texel(int id, int x, int y) { return plexo::texture_at(id).texels[size_t(y) * 512 + x]; }
    // Returns an empty list when "cache" is missing and also when it is a plain file. Directory
    // iteration has no defined order, hence the sort that lets callers compare against a fixed
    // list.
    std::vector<std::string> cache_files() {
        std::vector<std::string> names;
        if (!std::filesystem::is_directory("cache")) return names;
        for (auto& e : std::filesystem::directory_iterator("cache")) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Gives each position in the block its own value: y needs 9 bits and x starts at bit 12, so the
// two never overlap below 512. (256, 255) gives 0xFF1000FF.
uint32_t pattern_a(int x, int y) { return 0xFF000000u | uint32_t(x) << 12 | uint32_t(y); }
// Differs from pattern_a at each position through its top byte of 0x80. x ^ y stays below 1024 for
// the largest picture used here, so after the shift it ends at bit 17 and leaves the top byte
// alone.
uint32_t pattern_b(int x, int y) { return 0x80000000u | uint32_t(x ^ y) << 8 | 0x5A; }

TEST_F(texture_test, first_load_allocates_and_registers_the_texel_block) {
    plexo::tx_load(3, "missing.png", 0);  // a missing file: silent, but the block exists
    const plexo::ttexture& t = plexo::texture_at(3);
    ASSERT_NE(t.texels, nullptr);
    EXPECT_EQ(texels(3), std::vector<uint32_t>(512 * 512, 0));
    const plexo_buffer b = plexo::designation_resolve(PLEXO_DESIG_TEXTURE0 + 3);
    // The designation must lead to the very same memory as the texture entry, not to a copy of it.
    EXPECT_EQ(b.data, reinterpret_cast<uint8_t*>(t.texels));
    // The size is in bytes, four per texel, while width and height are in texels.
    EXPECT_EQ(b.size, 512 * 512 * 4);
    EXPECT_EQ(b.width, 512);
    EXPECT_EQ(b.height, 512);
    EXPECT_GE(b.guard_before, 512);
    EXPECT_GE(b.guard_after, 497);
    // A missing source gives nothing to copy, so not even the folder may appear.
    EXPECT_FALSE(file_exists("cache"));
}

TEST_F(texture_test, a_small_image_leaves_the_rest_of_the_block_and_a_large_one_is_cut) {
    plexo_test::write_png_rgba("a.png", 512, 512, pattern_a);
    plexo_test::write_png_rgba("small.png", 256, 256, pattern_b);
    plexo_test::write_png_rgba("large.png", 1024, 600, pattern_b);
    // The order matters: the full-size picture goes in first, so that texels the small one does
    // not cover hold known values instead of zeros.
    plexo::tx_load(0, "a.png", 0);
    plexo::tx_load(0, "small.png", 0);
    // The steps of 3 and 5 sample one texel in fifteen. 255 is a multiple of both, so the last
    // covered corner is sampled, but 256 is a multiple of neither; the first column and row
    // outside the small picture are therefore checked by name below.
    for (int y = 0; y < 512; y += 3)
        for (int x = 0; x < 512; x += 5)
            ASSERT_EQ(texel(0, x, y), (x < 256 && y < 256) ? pattern_b(x, y) : pattern_a(x, y)) << x << "," << y;
    ASSERT_EQ(texel(0, 255, 255), pattern_b(255, 255));
    ASSERT_EQ(texel(0, 256, 255), pattern_a(256, 255));
    ASSERT_EQ(texel(0, 255, 256), pattern_a(255, 256));
    // A 1024 x 600 picture keeps its top left 512 x 512 part. Comparing with pattern_b at the same
    // coordinates rules out scaling, and checking each texel would show a row read with the wrong
    // length.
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
    // Even at quality 100 a JPEG is lossy, so the colour channels are compared within 2 while the
    // top byte must be exact.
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
    // Exact equality with a zero top byte is the proof: texels decoded from a JPEG carry 0xFF
    // there.
    EXPECT_EQ(texel(6, 0, 0), 0x00FF0000u) << "the first load decodes the BMP itself";
    EXPECT_EQ(cache_files(), std::vector<std::string>{"tree.jpg"}) << "lower-cased cache name";
    // The copy is what later loads read: the source may go, and the texels are JPEG texels.
    std::filesystem::remove("Tree.BMP");
    // Another id and a lower-case spelling of the name: with the source gone, the load can succeed
    // only by finding cache/tree.jpg.
    plexo::tx_load(7, "tree.bmp", 0);
    EXPECT_EQ(texel(7, 0, 0) >> 24, 0xFFu);
    // The samples at (1, 1) and (6, 6) lie away from the colour edge at x = 4, where JPEG blurs
    // most; the tolerance of 8 covers the remaining loss.
    EXPECT_NEAR(int((texel(7, 1, 1) >> 16) & 255), 255, 8);
    EXPECT_NEAR(int(texel(7, 6, 6) & 255), 255, 8);
}

TEST_F(texture_test, masked_bmp_gets_a_lossless_copy_under_its_own_name) {
    // Diagonals where x + y is a multiple of 3 carry a green that depends on x, such as 0x00007800
    // at (6, 0); the others carry 0x00FF00FF. x * 20 reaches 160 at most and so stays inside the
    // green byte. Such sharp changes between neighbours do not survive JPEG, so an exact match
    // needs a lossless copy.
    auto keyed = [](int x, int y) { return (x + y) % 3 ? 0x00FF00FFu : uint32_t(x * 20) << 8; };
    plexo_test::write_bmp("sprite.bmp", 9, 9, keyed);
    // Being masked decides the format of the copy: it keeps the .bmp name here, where the unmasked
    // load of a BMP makes a .jpg.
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
    // The masked argument can set the flag but a 0 does not clear it, so this copy is lossless
    // too.
    plexo::tx_load(10, "two.bmp", 0);  // still masked from the first load
    EXPECT_EQ(cache_files(), (std::vector<std::string>{"one.bmp", "two.bmp"}));
    // This is the call that clears the flag. It also stores the colour, and leaves the block as
    // the last load filled it.
    plexo::tx_setsolid(10, 0x123456);
    EXPECT_FALSE(plexo::texture_at(10).masked);
    EXPECT_EQ(plexo::texture_at(10).colour, 0x123456u);
    EXPECT_EQ(texel(10, 0, 0), 0x00405060u) << "tx_setsolid changes no texel";
    plexo_test::write_bmp("three.bmp", 4, 4, [](int, int) { return 0x00708090u; });
    plexo::tx_load(10, "three.bmp", 0);
    // The list is in sorted order, not in the order of loading. The earlier lossless copies stay
    // beside the new JPEG.
    EXPECT_EQ(cache_files(), (std::vector<std::string>{"one.bmp", "three.jpg", "two.bmp"}));
}

TEST_F(texture_test, png_names_are_never_copied_but_a_cache_file_of_that_name_is_read) {
    plexo_test::write_png_rgb("pic.png", 3, 3, [](int, int) { return 0x00111111u; });
    plexo::tx_load(11, "pic.png", 0);
    // The masked load is tried as well, since for a BMP masking changes what is copied; for a PNG
    // neither kind leaves a file.
    plexo::tx_load(11, "pic.png", 1);
    EXPECT_FALSE(file_exists("cache"));
    std::filesystem::create_directory("cache");
    // The two greys tell which file was decoded. The cache file is written after the source, so it
    // does not stand there as an older copy.
    plexo_test::write_png_rgb("cache/pic.png", 3, 3, [](int, int) { return 0x00222222u; });
    plexo::tx_load(11, "pic.png", 0);
    EXPECT_EQ(texel(11, 1, 1), 0x00222222u);
}

TEST_F(texture_test, a_folder_named_png_sends_a_bmp_to_the_png_decoder) {
    std::filesystem::create_directory("png");
    plexo_test::write_bmp("png/tree.bmp", 4, 4, [](int, int) { return 0x00FF0000u; });
    // Without this load the snapshot would be an empty vector; with it, the comparison after the
    // refusal covers a real block of zeros.
    plexo::tx_load(12, "missing.bmp", 0);  // allocate the block
    std::vector<uint32_t> before = texels(12);
    try {
        // The file is a valid BMP and its name ends in .bmp, yet the refusal has to speak of PNG:
        // the folder part of the name takes part in the choice of decoder.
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
    // Clearing the flag is what lets the next load leave a copy; the load just above passed 0 and
    // still counted as masked.
    plexo::tx_setsolid(13, 0);
    plexo::tx_load(13, "photo.jpg", 0);
    EXPECT_EQ(cache_files(), std::vector<std::string>{"photo.jpg"});

    // A JPEG copy that an unmasked load left (as init_plexo's skin load once did) is passed
    // over by a masked load, which decodes the source and writes its lossless copy.
    auto keyed = [](int x, int y) { return (x + y) % 2 ? 0x00FF00FFu : 0x00204060u; };
    // Neighbouring texels alternate between two far apart colours, which JPEG smears together.
    // Texel (1, 0) is 0x00FF00FF in the source, so finding exactly that value tells a source or
    // lossless read from a JPEG read.
    plexo_test::write_bmp("skin.bmp", 4, 4, keyed);
    plexo::tx_load(14, "skin.bmp", 0);
    EXPECT_EQ(texel(14, 1, 0), 0x00FF00FFu) << "the first load decoded the source";
    plexo::tx_load(14, "skin.bmp", 0);
    EXPECT_NE(texel(14, 1, 0), 0x00FF00FFu) << "unmasked loads read the JPEG copy";
    // At this point cache/skin.jpg exists and an unmasked load would take it. The exact match over
    // the whole picture shows that it was passed over.
    plexo::tx_load(14, "skin.bmp", 1);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) ASSERT_EQ(texel(14, x, y), keyed(x, y)) << x << "," << y;
    // Both copies of skin.bmp stand side by side, because the masked load adds its own file and
    // does not remove the JPEG.
    EXPECT_EQ(cache_files(), (std::vector<std::string>{"photo.jpg", "skin.bmp", "skin.jpg"}));
    std::filesystem::remove("skin.bmp");
    // Clears the flag left by the earlier masked load, so the next load is masked through its own
    // argument.
    plexo::tx_setsolid(14, 0);
    plexo::tx_load(14, "skin.bmp", 1);  // from the lossless copy now
    EXPECT_EQ(texel(14, 1, 0), 0x00FF00FFu);
}

TEST_F(texture_test, refused_files_change_no_texel_and_write_no_copy) {
    plexo_test::write_png_rgb("good.png", 20, 20, [](int x, int y) { return uint32_t(x * 5 + y); });
    plexo_test::write_jpeg("good.jpg", 20, 20, [](int x, int y) { return uint32_t(x * 5 + y); });
    plexo_test::write_bmp("good.bmp", 20, 20, [](int x, int y) { return uint32_t(x * 5 + y); });
    // The bytes are read before the files go. good.png stays because it is loaded below to fill
    // the block.
    const std::string png = plexo_test::read_file("good.png"), jpg = plexo_test::read_file("good.jpg"),
                      bmp = plexo_test::read_file("good.bmp");
    std::filesystem::remove("good.jpg");
    std::filesystem::remove("good.bmp");
    // The truncated files lose their end, while the corrupt ones keep a valid beginning so that
    // the format is still recognised. corrupt.png has bytes 40 to 69 overwritten and keeps its
    // length, which needs a source of at least 70 bytes. The explicit length of 4 builds the JPEG
    // start from exactly its four marker bytes.
    const std::pair<const char*, std::string> cases[] = {
        {"trunc.png", png.substr(0, png.size() / 2)},
        {"corrupt.png", png.substr(0, 40) + std::string(30, '\x55') + png.substr(70)},
        {"trunc.jpg", jpg.substr(0, jpg.size() / 2)},
        {"corrupt.jpg", std::string("\xff\xd8\xff\xdb", 4) + std::string(50, '\x01')},
        {"trunc.bmp", bmp.substr(0, 60)},
        {"corrupt.bmp", "BM" + std::string(80, '\x7f')},
    };
    // Fills the block with a varied picture, so a decoder that wrote a few rows before failing
    // would show up in the comparison.
    plexo::tx_load(14, "good.png", 0);
    const std::vector<uint32_t> before = texels(14);
    for (const auto& [name, bytes] : cases) {
        plexo_test::write_file(name, bytes);
        // Each bad file is tried unmasked and then masked, against the same texture. Its flag must
        // stay clear throughout, or the later unmasked tries would silently become masked ones.
        for (int masked : {0, 1}) {
            try {
                plexo::tx_load(14, name, masked);
                // ADD_FAILURE records the failure and goes on, so one file that loads does not
                // hide the result of the others.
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

// Decode first, allocate after: a refused first load leaves the texture without a block (it
// still draws nothing), where a missing file gives the designed zeroed block.
TEST_F(texture_test, a_refused_first_load_allocates_nothing) {
    // The eight signature bytes of a PNG are right and nothing usable follows, so the decoder
    // starts and then fails.
    plexo_test::write_file("broken.png", "\x89PNG\r\n\x1a\n broken");
    EXPECT_THROW(plexo::tx_load(16, "broken.png", 0), plexo::script_error);
    EXPECT_EQ(plexo::texture_at(16).texels, nullptr);
    EXPECT_EQ(plexo::designation_resolve(PLEXO_DESIG_TEXTURE0 + 16).data, nullptr);
    // The same id is used again: the refused load must leave the entry in a state from which a
    // block can still be made.
    plexo::tx_load(16, "missing.png", 0);
    EXPECT_EQ(texels(16), std::vector<uint32_t>(512 * 512, 0));
}

// A copy that does not decode while its source exists is replaced from the source (one line
// on standard error) and the load goes on; without the source it is refused, naming it.
TEST_F(texture_test, a_damaged_copy_is_written_again_from_its_source) {
    // Red grows with x and green with y is not the layout here: x * 30 goes to red and y * 30 to
    // blue, so (3, 2) is 0x005A003C. The largest value is 7 * 30 = 210, which fits a byte.
    auto colours = [](int x, int y) { return uint32_t(x * 30) << 16 | uint32_t(y * 30); };
    plexo_test::write_bmp("tree.bmp", 8, 8, colours);
    plexo_test::write_bmp("key.bmp", 8, 8, colours);
    plexo::tx_load(17, "tree.bmp", 0);
    plexo::tx_load(18, "key.bmp", 1);
    ASSERT_EQ(cache_files(), (std::vector<std::string>{"key.bmp", "tree.jpg"}));
    // The source's modification time is the base from which the copies are dated below.
    const struct stat fresh = [] { struct stat st{}; ::stat("tree.bmp", &st); return st; }();
    for (const char* copy : {"cache/tree.jpg", "cache/key.bmp"}) {
        const std::string whole = plexo_test::read_file(copy);
        plexo_test::write_file(copy, whole.substr(0, whole.size() / 3));
        // The first entry is the access time, the second the modification time. Five seconds past
        // the source rules out a refresh for age, so that only the damage can cause the copy to be
        // replaced.
        const timespec times[2] = {fresh.st_mtim, {fresh.st_mtim.tv_sec + 5, 0}};  // newer than the source
        ASSERT_EQ(::utimensat(AT_FDCWD, copy, times, 0), 0);
    }
    // Makes sure that texture 19 is unmasked, since a masked load would pass over cache/tree.jpg
    // and never meet the damage.
    plexo::tx_setsolid(19, 0);
    testing::internal::CaptureStderr();
    plexo::tx_load(19, "tree.bmp", 0);
    plexo::tx_load(20, "key.bmp", 1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
    EXPECT_NE(err.find("cache/tree.jpg does not decode"), std::string::npos) << err;
    EXPECT_NE(err.find("cache/key.bmp does not decode"), std::string::npos) << err;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // An exact match shows that the texels came from the source itself; reading back the
            // rewritten JPEG would give 0xFF in the top byte.
            ASSERT_EQ(texel(19, x, y), colours(x, y)) << "decoded from the source";
            ASSERT_EQ(texel(20, x, y), colours(x, y));
        }
    // The copies decode again, and later loads read them without a word.
    testing::internal::CaptureStderr();
    plexo::tx_load(21, "tree.bmp", 0);
    plexo::tx_load(22, "key.bmp", 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(texel(21, 3, 3) >> 24, 0xFFu) << "from the JPEG copy";
    // The same two names as before the damage: the rewriting must replace the copies in place and
    // leave no extra file.
    EXPECT_EQ(cache_files(), (std::vector<std::string>{"key.bmp", "tree.jpg"})) << "no temporary left";

    // Without a source the damaged copy is what the load has: refused, naming the copy.
    plexo_test::write_file("cache/tree.jpg", "\xff\xd8 damaged");
    std::filesystem::remove("tree.bmp");
    try {
        plexo::tx_load(23, "tree.bmp", 0);
        ADD_FAILURE() << "loaded";
    } catch (const plexo::script_error& e) {
        EXPECT_EQ(e.kind, plexo::error_kind::io_error);
        EXPECT_NE(std::string(e.what()).find("cache/tree.jpg"), std::string::npos) << e.what();
    }
}

// A copy older than its existing source is written again from the source, so an edited
// picture shows the edit; a copy whose source is gone is still used.
TEST_F(texture_test, a_copy_older_than_its_source_is_refreshed) {
    auto before = [](int, int) { return 0x00FF0000u; };
    auto edited = [](int, int) { return 0x000000FFu; };
    // Runs the same steps for both kinds of copy: the JPEG at masked 0 and the lossless BMP at
    // masked 1.
    for (int masked : {0, 1}) {
        const std::string name = masked ? "key.bmp" : "pic.bmp";
        const std::string copy = masked ? "cache/key.bmp" : "cache/pic.jpg";
        plexo_test::write_bmp(name, 4, 4, before);
        plexo::tx_load(24 + masked, name, masked);
        ASSERT_TRUE(file_exists(copy));
        struct stat copy_st{};
        ::stat(copy.c_str(), &copy_st);
        plexo_test::write_bmp(name, 4, 4, edited);
        // Both writes may fall within one tick of the file clock, so the source is explicitly
        // dated two seconds after the copy instead of relying on the order of writing.
        const timespec later[2] = {copy_st.st_mtim, {copy_st.st_mtim.tv_sec + 2, copy_st.st_mtim.tv_nsec}};
        ASSERT_EQ(::utimensat(AT_FDCWD, name.c_str(), later, 0), 0);
        // A fresh id shows the edit through the file alone. The picture went from red to blue, so
        // a stale copy would fail both checks; the tolerance of 8 is for the lossy case.
        plexo::tx_load(26, name, masked);
        EXPECT_NEAR(int(texel(26, 1, 1) & 0xFF), 0xFF, 8) << name << ": the edit shows";
        EXPECT_NEAR(int(texel(26, 1, 1) >> 16 & 0xFF), 0, 8) << name;
        std::filesystem::remove(name);  // the source goes: the refreshed copy serves
        plexo::tx_load(27, name, masked);
        EXPECT_NEAR(int(texel(27, 2, 2) & 0xFF), 0xFF, 8) << name << ": read from " << copy;
        // 26 and 27 serve both passes of the loop, and a masked flag left on them would turn an
        // unmasked load into a masked one.
        plexo::tx_setsolid(24 + masked, 0);
        plexo::tx_setsolid(26, 0);
        plexo::tx_setsolid(27, 0);
    }
    EXPECT_EQ(cache_files(), (std::vector<std::string>{"key.bmp", "pic.jpg"}));
}

// Missing names get one hint line each on standard error (the name as given and the folder
// it was looked up in); PLEXO_QUIET=1 turns them off. Names with a zero byte are refused.
TEST_F(texture_test, missing_names_are_hinted_once_and_zero_bytes_refused) {
    // Names already hinted are remembered across loads, so they are forgotten here first;
    // otherwise an earlier load of the same name would swallow a line.
    plexo::reset_hints_for_test();
    testing::internal::CaptureStderr();
    plexo::tx_load(28, "Tre.bmp", 0);
    // Another texture and another masked value, but the same name: no second line may appear.
    plexo::tx_load(29, "Tre.bmp", 1);
    plexo::tx_load(28, "pics\\Other.png", 0);
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string cwd = std::filesystem::current_path().string();
    EXPECT_EQ(err, "plexo: tx_load: no file \"Tre.bmp\" in " + cwd +
                       " (relative names are looked up in the working directory)\n"
                       "plexo: tx_load: no file \"pics\\Other.png\" in " + cwd +
                       " (relative names are looked up in the working directory)\n");
    // A name of any length makes a line of bounded length: cut after 200 bytes.
    testing::internal::CaptureStderr();
    // The name is 304 bytes long. 200 of them are printed, and the dots stand after the closing
    // quote to mark the cut.
    plexo::tx_load(28, std::string(300, 'n') + ".bmp", 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "plexo: tx_load: no file \"" + std::string(200, 'n') + "\"... in " + cwd +
                  " (relative names are looked up in the working directory)\n");
    plexo::options quiet = plexo::run_options();
    const plexo::options saved = quiet;
    quiet.quiet = true;
    plexo::set_run_options_for_test(quiet);
    testing::internal::CaptureStderr();
    plexo::tx_load(28, "another.bmp", 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // The options are shared by the whole process, so the saved set goes back before the next
    // checks.
    plexo::set_run_options_for_test(saved);

    // This file is really there, so a name cut at its zero byte would find it and load.
    plexo_test::write_bmp("a.bmp", 2, 2, [](int, int) { return 0x00FF0000u; });
    try {
        // The length of 7 is given because the plain constructor would stop at the zero byte and
        // pass a valid name.
        plexo::tx_load(30, std::string("a.bmp\0x", 7), 1);
        ADD_FAILURE() << "accepted";
    } catch (const plexo::script_error& e) {
        EXPECT_EQ(e.kind, plexo::error_kind::value_error);
        EXPECT_EQ(std::string(e.what()), "tx_load: fn must not contain a zero byte");
    }
    // The refusal comes before any effect: no block, no flag, no copy.
    EXPECT_EQ(plexo::texture_at(30).texels, nullptr);
    EXPECT_FALSE(plexo::texture_at(30).masked);
    EXPECT_TRUE(cache_files().empty());
}

TEST_F(texture_test, an_unwritable_cache_costs_only_the_copy) {
    // A plain file named "cache" makes it impossible to create the folder or anything inside it.
    plexo_test::write_file("cache", "a file stands where the folder would be");
    plexo_test::write_bmp("blue.bmp", 2, 2, [](int, int) { return 0x000000FFu; });
    testing::internal::CaptureStderr();
    plexo::tx_load(15, "blue.bmp", 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(texel(15, 1, 1), 0x000000FFu);
    // One line on standard error names the copy that could not be written; the load itself
    // succeeds with exact texels.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("cache/blue.jpg"), std::string::npos) << err;
    EXPECT_EQ(plexo_test::read_file("cache"), "a file stands where the folder would be");
}

TEST_F(texture_test, ids_outside_the_table_are_refused) {
    // -1 and 32 are the nearest ids on either side of the range 0..31, and 1000 lies far beyond
    // it.
    for (int id : {-1, 32, 1000}) {
        try {
            plexo::tx_load(id, "x.png", 0);
            ADD_FAILURE() << id;
        } catch (const plexo::script_error& e) {
            EXPECT_EQ(e.kind, plexo::error_kind::value_error);
            EXPECT_EQ(std::string(e.what()), "tx_load: id_tx must be in 0..31, got " + std::to_string(id));
        }
        // tx_setsolid checks the same range, with its own name in the message.
        try {
            plexo::tx_setsolid(id, 0);
            ADD_FAILURE() << id;
        } catch (const plexo::script_error& e) {
            EXPECT_EQ(std::string(e.what()), "tx_setsolid: id_tx must be in 0..31, got " + std::to_string(id));
        }
    }
}

TEST_F(texture_test, destroying_the_table_frees_and_withdraws_every_block) {
    // Even a missing file allocates, so these two loads give two blocks to free without writing
    // any picture.
    plexo::tx_load(20, "missing.png", 0);
    plexo::tx_load(21, "missing.png", 0);
    // The count covers the whole pool, so only its change is compared. A drop of exactly 2 also
    // needs the other textures to hold no block here.
    const size_t in_use = plexo::pool_blocks_in_use();
    plexo::texture_table_destroy();
    EXPECT_EQ(plexo::pool_blocks_in_use(), in_use - 2);
    // Withdrawing matters as much as freeing: a designation that still resolved would hand out a
    // pointer to a freed block.
    EXPECT_EQ(plexo::designation_resolve(PLEXO_DESIG_TEXTURE0 + 20).data, nullptr);
    // The table is made again so that whatever uses it after this test finds one.
    plexo::texture_table_create();
}

}  // namespace
