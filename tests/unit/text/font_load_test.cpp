// font_load_test.cpp
// The font file loader and fnt_init: the format byte for byte, silence and an unchanged
// slot for every bad file, the atlas block and its designation.
#include <sys/stat.h>
#include <unistd.h>

#include "core/hints.h"
#include "text_fixture.h"

namespace text_test {
namespace {

// xoff is the decoded value, the file byte less 64: byte 64 is expected as 0 and byte 61 as -3.
struct glyph_expect {
    int code, u, v, w, h, xoff;
};

struct load_case {
    const char* name;
    font_file file;
    int rows;
    std::vector<glyph_expect> present;  // every other code must be absent
};

std::vector<load_case> load_cases() {
    std::vector<load_case> cases;
    // The two bytes are the counts N (records) and R (atlas rows), both 0; the load must still
    // succeed and give the slot an atlas pointer.
    cases.push_back({"two zero bytes: empty font", font_file{}, 0, {}});
    {
        font_file f;
        f.glyph(65, 0, 0, 8, 12, 0).rows = 12;
        cases.push_back({"one record, twelve rows", f, 12, {{65, 0, 0, 8, 12, 0}}});
    }
    {
        font_file f;
        // These records are raw file bytes, unlike glyph(), which takes the decoded xoff. Byte 0
        // loads as 0 - 64 = -64 and byte 255 as 255 - 64 = 191. A loader that read the fields as
        // signed chars would give u = -1 instead of 255.
        f.records.push_back({1, 2, 3, 4, 5, 0});
        f.records.push_back({2, 255, 254, 253, 252, 255});
        f.rows = 1;
        cases.push_back({"xoff bytes 0 and 255, fields zero-extended", f, 1,
                         {{1, 2, 3, 4, 5, -64}, {2, 255, 254, 253, 252, 191}}});
    }
    {
        font_file f;
        // Code 200 comes twice with 7 between, so the loader may not count on sorted codes. Three
        // records leave two glyphs present, and 200 must hold the last record's 5, 6, 7, 8, -3.
        f.glyph(200, 1, 1, 1, 1, 0).glyph(7, 9, 9, 9, 9, 9).glyph(200, 5, 6, 7, 8, -3).rows = 2;
        cases.push_back({"records in any order, a later one replaces", f, 2,
                         {{7, 9, 9, 9, 9, 9}, {200, 5, 6, 7, 8, -3}}});
    }
    {
        font_file f;
        // Both ends of what a one-byte code and a one-byte row count can say; 255 rows mean 255 *
        // 256 = 65280 atlas bytes.
        f.glyph(0, 0, 0, 1, 1, 0).glyph(255, 1, 0, 1, 1, 0).rows = 255;
        cases.push_back({"codes 0 and 255, 255 rows", f, 255, {{0, 0, 0, 1, 1, 0}, {255, 1, 0, 1, 1, 0}}});
    }
    return cases;
}

TEST_F(TextTest, LoadsTheFileFormatExactly) {
    for (const load_case& c : load_cases()) {
        SCOPED_TRACE(c.name);
        // Starts from empty slots, so glyphs or metrics of the case before cannot make this one
        // pass.
        font_table_release();
        // The loader must stop after N records and R rows by its own counts; bytes beyond them are
        // no error.
        write("case.fnt", c.file.bytes() + "trailing bytes are not read");
        load_font(2, "case.fnt");
        const tfont& font = font_table[2];
        EXPECT_EQ(font.atlas_rows, c.rows);
        ASSERT_NE(font.atlas, nullptr);
        int present = 0;
        // The total catches glyphs that should not be there: with the per-code checks below it
        // proves that the codes outside the list are absent. It sums the flags, so it relies on
        // present being 0 or 1.
        for (int code = 0; code < 256; ++code) present += font.glyphs[code].present;
        EXPECT_EQ(present, int(c.present.size()));
        for (const glyph_expect& e : c.present) {
            const tglyph& g = font.glyphs[e.code];
            EXPECT_TRUE(g.present) << e.code;
            EXPECT_EQ(g.u, e.u);
            EXPECT_EQ(g.v, e.v);
            EXPECT_EQ(g.w, e.w);
            EXPECT_EQ(g.h, e.h);
            EXPECT_EQ(g.xoff, e.xoff);
        }
    }
}

// An atlas byte in memory is 255 less the byte in the file: 0x30 is 48, so 255 - 48 = 207, and
// 0x80 becomes 0x7F.
TEST_F(TextTest, AtlasBytesAreInverted) {
    font_file f;
    f.rows = 2;
    // Two rows of 256 bytes; the marked bytes sit at both ends so that a shifted or short
    // inversion shows.
    f.atlas_bytes.assign(512, 0x80);
    f.atlas_bytes[0] = 0x00;
    f.atlas_bytes[1] = 0xFF;
    f.atlas_bytes[2] = 0x30;
    f.atlas_bytes[511] = 0x01;
    load(0, f);
    const uint8_t* a = font_table[0].atlas;
    EXPECT_EQ(a[0], 255);
    EXPECT_EQ(a[1], 0);
    EXPECT_EQ(a[2], 207);
    EXPECT_EQ(a[3], 0x7F);
    EXPECT_EQ(a[511], 254);
    // Index 512 is one past the two rows but still inside the pool block, which has guard rows
    // behind the atlas.
    EXPECT_EQ(a[512], 0) << "the guard rows after the atlas are zeroed";
}

TEST_F(TextTest, MetricsComeFromGlyphs105And106) {
    font_file f;
    // The default advance is the cell width of 'i' less 2, here 5 - 2 = 3, and the line height is
    // the cell height of 'j', here 13.
    f.glyph('i', 0, 0, 5, 9, 0).glyph('j', 5, 0, 4, 13, 1).rows = 13;
    load(1, f);
    EXPECT_EQ(font_table[1].default_advance(), 3);
    EXPECT_EQ(font_table[1].line_height(), 13);

    font_file no_i;
    no_i.glyph('A', 0, 0, 8, 12, 0).rows = 12;
    load(4, no_i);
    // The width of a glyph that was not loaded is 0 in a fresh slot, so the advance is 0 - 2 = -2.
    EXPECT_EQ(font_table[4].default_advance(), -2) << "fresh slot without glyph 105";
    EXPECT_EQ(font_table[4].line_height(), 0);

    // Reloading slot 1 with a font without i and j: the entries keep the earlier values.
    load(1, no_i);
    // A reload clears the present flags but not the other fields of glyphs the new file lacks. The
    // metrics read those fields without looking at the flag, so 3 and 13 survive from the first
    // font.
    EXPECT_FALSE(font_table[1].glyphs['i'].present);
    EXPECT_EQ(font_table[1].default_advance(), 3);
    EXPECT_EQ(font_table[1].line_height(), 13);
    EXPECT_TRUE(font_table[1].glyphs['A'].present);
}

// Files that are missing, unreadable or shorter than their own counts: the slot keeps
// everything it had, atlas block included, and nothing is reported.
TEST_F(TextTest, BadFilesLeaveTheSlotAsItWas) {
    font_file good;
    good.glyph('i', 3, 1, 6, 7, 1).glyph('j', 10, 0, 5, 9, 0).rows = 9;
    good.atlas_bytes.assign(256 * 9, 0x40);

    font_file short_atlas = good;
    short_atlas.atlas_bytes.resize(256 * 9 - 1);
    // Eight bytes: N, six for the record (code, u, v, w, h, xoff) and R. The first 4 therefore end
    // inside the record, and the first 7 end just before R.
    const std::string full = font_file{}.glyph('A', 0, 0, 8, 12, 0).bytes();  // N=1, rec, R=0
    struct bad_case {
        const char* name;
        bool exists;
        std::string bytes;
    };
    const std::vector<bad_case> cases = {
        {"missing file", false, ""},
        {"empty file", true, ""},
        {"N but no records", true, std::string(1, '\x01')},
        {"half a record", true, full.substr(0, 4)},
        {"records but no R", true, full.substr(0, 7)},
        {"one atlas byte short", true, short_atlas.bytes()},
        {"R of 255 with one row", true, std::string(1, '\0') + '\xFF' + std::string(256, '\x10')},
    };
    for (const bad_case& c : cases) {
        SCOPED_TRACE(c.name);
        font_table_release();
        load(5, good);
        // This copy holds the same atlas pointer as the slot, so overwritten pixels would look
        // equal through it; the bytes are copied on their own below.
        const tfont before = font_table[5];
        const std::vector<uint8_t> atlas(before.atlas, before.atlas + 256 * 9);
        // Taken after the good load, so a block that a failed load leaks or gives back changes the
        // count.
        const size_t blocks = pool_blocks_in_use();
        std::filesystem::remove(dir_ / "bad.fnt");
        if (c.exists) write("bad.fnt", c.bytes);

        EXPECT_NO_THROW(fnt_init(5, "bad.fnt"));
        const tfont& after = font_table[5];
        // Same pointer and same bytes: the loader may not replace the block, nor write into it,
        // before it knows the file is complete.
        EXPECT_EQ(after.atlas, before.atlas);
        EXPECT_EQ(after.atlas_rows, 9);
        EXPECT_EQ(std::vector<uint8_t>(after.atlas, after.atlas + 256 * 9), atlas);
        for (int code = 0; code < 256; ++code) {
            EXPECT_EQ(after.glyphs[code].present, before.glyphs[code].present) << code;
            EXPECT_EQ(after.glyphs[code].w, before.glyphs[code].w) << code;
            EXPECT_EQ(after.glyphs[code].u, before.glyphs[code].u) << code;
        }
        EXPECT_EQ(after.shader, shader_font_routine());
        EXPECT_EQ(pool_blocks_in_use(), blocks);
        EXPECT_EQ(designation_resolve(PLEXO_DESIG_FONT0 + 5).data, before.atlas);
    }
    // A folder given as the font name is not a font either.
    std::filesystem::create_directories(dir_ / "folder.fnt");
    // Slot 5 still holds the good font here, since the last bad file left it alone.
    const uint8_t* atlas = font_table[5].atlas;
    fnt_init(5, "folder.fnt");
    EXPECT_EQ(font_table[5].atlas, atlas);
    EXPECT_TRUE(font_table[5].glyphs['i'].present);
}

TEST_F(TextTest, AtlasIsAFrameBlockRegisteredAsTheSlotsDesignation) {
    const size_t blocks = pool_blocks_in_use();
    font_file f;
    f.glyph('A', 0, 0, 8, 12, 0).rows = 12;
    load(3, f);
    const tfont& font = font_table[3];
    const plexo_buffer b = designation_resolve(PLEXO_DESIG_FONT0 + 3);
    EXPECT_EQ(b.data, font.atlas);
    EXPECT_EQ(b.size, 256 * 12);
    EXPECT_EQ(b.width, 256);
    EXPECT_EQ(b.height, 12);
    const pool_extent ext = pool_block_extent(font.atlas, 256 * 12);
    // The designation passes on the room the pool block has around the atlas, so reads slightly
    // outside the atlas can be told from reads outside the block.
    EXPECT_EQ(b.guard_before, ext.before);
    EXPECT_EQ(b.guard_after, ext.after);
    EXPECT_GE(b.guard_before, 3 * 256) << "three guard rows of 64 words before the atlas";
    EXPECT_EQ(reinterpret_cast<uintptr_t>(font.atlas) % 16, 0u);
    EXPECT_EQ(pool_blocks_in_use(), blocks + 1);

    // A reload replaces the block; the old one goes back to the pool.
    f.rows = 20;
    load(3, f);
    // One more block than at the start, not two: the 12-row block was given back when the 20-row
    // one took its place.
    EXPECT_EQ(pool_blocks_in_use(), blocks + 1);
    EXPECT_EQ(designation_resolve(PLEXO_DESIG_FONT0 + 3).height, 20);
    EXPECT_EQ(designation_resolve(PLEXO_DESIG_FONT0 + 3).data, font_table[3].atlas);

    // An empty font still gets a (zero-row) atlas.
    load(4, font_file{});
    EXPECT_NE(font_table[4].atlas, nullptr);
    EXPECT_EQ(designation_resolve(PLEXO_DESIG_FONT0 + 4).size, 0);

    // Slots 3 and 4 both hold blocks now; release must return both, drop the designations that
    // point at them, and reset the metrics, which a plain reload keeps.
    font_table_release();
    EXPECT_EQ(pool_blocks_in_use(), blocks);
    for (int s = 0; s < font_count; ++s) {
        EXPECT_EQ(font_table[s].atlas, nullptr);
        EXPECT_EQ(designation_resolve(PLEXO_DESIG_FONT0 + s).data, nullptr);
        EXPECT_EQ(font_table[s].default_advance(), -2);
    }
}

TEST_F(TextTest, FntInitSetsTheFontRoutineAndChecksTheSlot) {
    scene_destroy();  // fnt_init needs no scene
    fnt_init(9, "no-such-font.fnt");
    // The routine is set even though the file is missing, so setting it does not depend on a
    // successful load.
    EXPECT_EQ(font_table[9].shader, shader_font_routine());
    EXPECT_EQ(font_table[9].atlas, nullptr) << "a missing file loads nothing";

    // Cleared first, so that the check below passes only if fnt_init itself sets the routine.
    font_table[0].shader = nullptr;
    write("a.fnt", grid_font().bytes());
    fnt_init(0, "a.fnt");
    EXPECT_EQ(font_table[0].shader, shader_font_routine());
    EXPECT_TRUE(font_table[0].glyphs['A'].present);

    // The nearest values outside 0..9. The file exists and loads, so the slot number is the one
    // thing left to refuse.
    for (int bad : {-1, 10}) {
        const script_error e = error_of([&] { fnt_init(bad, "a.fnt"); });
        EXPECT_EQ(e.kind, error_kind::value_error);
        EXPECT_EQ(std::string(e.what()), "fnt_init: ifnt must be in 0..9, got " + std::to_string(bad));
    }
}

TEST_F(TextTest, FontNamesGoThroughThePathResolver) {
    // On a file system that tells case apart, the name below matches only if the resolver turns
    // the backslash into a slash and ignores case in both the folder and the file name.
    write("Fonts/Small.FNT", grid_font().bytes());
    fnt_init(6, "fonts\\small.fnt");  // as a script written on Windows names it
    EXPECT_TRUE(font_table[6].glyphs['A'].present);
    EXPECT_EQ(font_table[6].atlas_rows, 10);
}

// Only a regular file is read: a named pipe returns at once (nothing waits for a writer) and,
// like a folder, leaves the slot as it was. A missing name gets one hint line; a name with a
// zero byte is refused.
TEST_F(TextTest, OnlyRegularFilesAreReadAndMissingNamesAreHinted) {
    write("a.fnt", grid_font().bytes());
    fnt_init(4, "a.fnt");
    ASSERT_EQ(mkfifo("pipe.fnt", 0600), 0);
    std::filesystem::create_directory("folder.fnt");
    // Hints already given in this process would otherwise be held back and the expected line could
    // be missing.
    reset_hints_for_test();
    testing::internal::CaptureStderr();
    alarm(20);  // a loader that waits on the pipe ends the test instead of hanging it
    fnt_init(4, "pipe.fnt");
    alarm(0);
    fnt_init(4, "folder.fnt");
    fnt_init(4, "Fonts\\Gone.fnt");
    // The same missing name again, for another slot: the exact comparison below allows one line
    // for both calls, and none for the pipe or the folder.
    fnt_init(5, "Fonts\\Gone.fnt");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "plexo: fnt_init: no file \"Fonts\\Gone.fnt\" in " + dir_.string() +
                       " (relative names are looked up in the working directory)\n");
    EXPECT_TRUE(font_table[4].glyphs['A'].present);
    EXPECT_EQ(font_table[4].atlas_rows, 10);

    // The explicit length 7 keeps the zero byte and the 'b'. Without it the string would end at
    // "a.fnt", an existing file, and would load.
    const script_error e = error_of([&] { fnt_init(4, std::string("a.fnt\0b", 7)); });
    EXPECT_EQ(e.kind, error_kind::value_error);
    EXPECT_EQ(std::string(e.what()), "fnt_init: fn must not contain a zero byte");
}

}  // namespace
}  // namespace text_test
