// mkfont_test.cpp
// The font maker: its packing into cells and file bytes, its limits, and the real tool on
// a real font, whose output must load and measure as the tool says.
#include "text_fixture.h"

#include <sys/wait.h>

#include <cstdio>

#include "tools/mkfont/font_pack.h"
#include "tools/mkfont/glyph_render.h"

namespace text_test {
namespace {

// Coverage runs from 1 to 255 and is not 0 at any pixel, so the bitmap is ink throughout and a
// lost pixel cannot pass for background. Neighbours differ: 'A' (65) starts with 111, then 122, so
// a cell shifted by one pixel shows up in a comparison.
mkfont::glyph_bitmap bitmap(int code, int advance, int left, int top, int width, int rows) {
    mkfont::glyph_bitmap g;
    g.code = code;
    g.advance = advance;
    g.left = left;
    g.top = top;
    g.width = width;
    g.rows = rows;
    g.coverage.resize(size_t(width) * rows);
    for (size_t i = 0; i < g.coverage.size(); ++i) g.coverage[i] = uint8_t(1 + (code * 37 + i * 11) % 255);
    return g;
}

struct limit_case {
    const char* name;
    std::vector<mkfont::glyph_bitmap> glyphs;
    const char* reason;  // part of the error text
};

TEST(MkfontPack, RefusesWhatTheFormatCannotHold) {
    std::vector<limit_case> cases;
    {
        std::vector<mkfont::glyph_bitmap> many;
        // Codes 0..255 are distinct and the bitmaps have no ink, so the count alone is at fault:
        // the file keeps it in one byte.
        for (int i = 0; i < 256; ++i) many.push_back(bitmap(i, 1, 0, 0, 0, 0));
        cases.push_back({"256 glyphs", many, "at most 255"});
    }
    // xoff is the negated left bearing, here 192. The file stores xoff + 64 in a byte, so 255 - 64
    // = 191 is the largest that fits.
    cases.push_back({"left overhang past xoff 191", {bitmap('a', 5, -192, 5, 3, 3)}, "at most 191 fit"});
    // A cell is advance + xoff + 1 wide, here 255 + 0 + 1 = 256, one more than the width byte
    // holds.
    cases.push_back({"cell wider than 255", {bitmap('a', 255, 0, 5, 3, 3)}, "at most 255 fit"});
    cases.push_back({"glyph taller than 255", {bitmap('a', 5, 0, 200, 3, 300)}, "pixels tall"});
    {
        std::vector<mkfont::glyph_bitmap> wide;
        // Cells are 150 + 0 + 1 = 151 wide, and two would need 302 of the 256 columns, so there is
        // one glyph to a shelf: 13 shelves of 20 rows are 260.
        for (int i = 0; i < 13; ++i) wide.push_back(bitmap(65 + i, 150, 0, 20, 150, 20));
        cases.push_back({"atlas of more than 255 rows", wide, "at most 255 fit"});
    }
    cases.push_back({"a code given twice", {bitmap('a', 5, 0, 5, 3, 3), bitmap('a', 5, 0, 5, 3, 3)},
                     "given twice"});
    for (const limit_case& c : cases) {
        SCOPED_TRACE(c.name);
        mkfont::packed_font out;
        std::string error;
        EXPECT_FALSE(mkfont::pack_font(c.glyphs, 4, 1, out, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    // Twelve shelves of 21 rows (252) still fit.
    std::vector<mkfont::glyph_bitmap> fit;
    for (int i = 0; i < 12; ++i) fit.push_back(bitmap(65 + i, 150, 0, 20, 150, 21));
    mkfont::packed_font out;
    std::string error;
    EXPECT_TRUE(mkfont::pack_font(fit, 0, 0, out, error)) << error;
    EXPECT_EQ(out.rows, 12 * 21);
}

TEST(MkfontEncoding, Cp1252GivesWindowsCharactersAt0x80To0x9F) {
    // Python's cp1252 codec for bytes 0x80..0x9F; 0 where it has no character.
    const uint32_t windows[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    for (int code = 0; code < 256; ++code) {
        SCOPED_TRACE(code);
        // Latin-1 codes are their own code points, the control range included.
        EXPECT_EQ(mkfont::code_point(mkfont::encoding::latin1, code), uint32_t(code));
        // The two encodings differ only in these 32 codes. Code 0x97, for example, takes entry
        // 0x17 = 23, which is 0x2014, the em dash. An entry of 0 means the code has no character
        // and must not fall back to the control code.
        const bool high = code >= 0x80 && code <= 0x9F;
        EXPECT_EQ(mkfont::code_point(mkfont::encoding::cp1252, code),
                  high ? windows[code - 0x80] : uint32_t(code));
    }
}

TEST(MkfontPack, MetricsThatComeOutAsZeroOrLessAreRefused) {
    struct metric_case {
        const char* name;
        std::vector<mkfont::glyph_bitmap> glyphs;
        const char* reason;  // empty: accepted
    };
    // The default advance is the cell width of 'i' less 2, and the cell is advance + xoff + 1
    // wide. Advance 1 gives a cell of 2 and a default of 0, which is refused; advance 2 gives 3
    // and 1, the smallest accepted. Without an 'i' the width counts as 0, hence -2.
    const std::vector<metric_case> cases = {
        {"no j", {bitmap('a', 5, 0, 5, 3, 3), bitmap('i', 3, 0, 5, 1, 5)},
         "the line height comes out as 0: Plexo takes it from the cell of 'j' (code 106), which the "
         "codes given do not hold"},
        {"no i", {bitmap('j', 4, 0, 5, 2, 7)}, "the default advance comes out as -2"},
        {"i too narrow", {bitmap('j', 4, 0, 5, 2, 7), bitmap('i', 1, 0, 5, 1, 5)},
         "the default advance comes out as 0: Plexo takes it from the cell of 'i' (code 105) less 2, "
         "which is too narrow at this size"},
        {"both", {bitmap('j', 4, 0, 5, 2, 7), bitmap('i', 2, 0, 5, 1, 5)}, ""},
    };
    for (const metric_case& c : cases) {
        SCOPED_TRACE(c.name);
        mkfont::packed_font out;
        std::string error;
        // Packing must succeed in these cases too: the metrics are judged in a separate step, so a
        // caller has to run check_metrics before it writes the file.
        ASSERT_TRUE(mkfont::pack_font(c.glyphs, 4, 1, out, error)) << error;
        EXPECT_EQ(mkfont::check_metrics(out, error), *c.reason == 0);
        if (*c.reason) {
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        }
    }
}

// Cells keep every glyph's pen advance (w - xoff - 1), share one top line, hold the ink
// where the bitmap put it, and the file loads into exactly those cells.
TEST_F(TextTest, PackedFontLoadsIntoItsCells) {
    std::vector<mkfont::glyph_bitmap> glyphs = {
        bitmap('A', 7, 1, 8, 5, 8),     // ink from 1 right of the pen
        bitmap('j', 4, -1, 8, 3, 11),   // ink left of the pen and below the baseline
        bitmap(' ', 4, 0, 0, 0, 0),     // no ink
        bitmap('i', 3, 0, 8, 2, 8),
        bitmap('W', 9, 0, 8, 12, 8),    // ink past advance + 1: cut off
        bitmap(0xE9, 6, 0, 11, 5, 11),  // ink above the ascent widens the cells
    };
    mkfont::packed_font packed;
    std::string error;
    // The 9 and 2 passed in are smaller than what the glyphs need above and below the baseline, so
    // the glyphs decide the line: 11 above and 3 below.
    ASSERT_TRUE(mkfont::pack_font(glyphs, 9, 2, packed, error)) << error;
    EXPECT_EQ(packed.line_height, 11 + 3) << "top 11 (the accent), bottom 3 (the j)";
    // Just 'W' loses ink: its cell is 9 + 0 + 1 = 10 columns wide and its bitmap 12, so the last
    // two columns go.
    EXPECT_EQ(packed.cropped, 1);

    write("packed.fnt", mkfont::font_file_bytes(packed));
    fnt_init(0, "packed.fnt");
    const tfont& font = font_table[0];
    EXPECT_EQ(font.atlas_rows, packed.rows);
    EXPECT_EQ(font.line_height(), 14);
    int present = 0;
    for (const tglyph& g : font.glyphs) present += g.present;
    EXPECT_EQ(present, int(glyphs.size()));
    for (const mkfont::glyph_bitmap& b : glyphs) {
        SCOPED_TRACE(b.code);
        const tglyph& g = font.glyphs[b.code];
        ASSERT_TRUE(g.present);
        // For 'j', xoff is 1 and the cell 4 + 1 + 1 = 6 wide, so the pen moves 6 - 1 - 1 = 4, the
        // advance the bitmap was given.
        EXPECT_EQ(g.w - g.xoff - 1, b.advance) << "the engine's pen advance is the font's";
        // Cells begin at the shared top line, 11 rows above the baseline, so a glyph with top 8
        // has 3 empty rows first: 'A' gets 11 - 8 + 8 = 11 rows. The 'j' cell must reach the
        // bottom line because the engine reads the line height from it.
        const int ink_rows = b.width ? 11 - b.top + b.rows : 0;  // the test bitmaps have ink on every row
        EXPECT_EQ(g.h, b.code == 'j' ? 14 : ink_rows) << "cells end below their ink, j's at the bottom line";
        EXPECT_LE(g.u + g.w, 256);
        EXPECT_LE(g.v + g.h, font.atlas_rows);
        // The ink, where the engine draws it relative to the pen and the line's top.
        for (int y = 0; y < b.rows; ++y)
            for (int x = 0; x < b.width; ++x) {
                // From pen and baseline to cell: adding xoff moves the leftmost ink into the cell,
                // so 'A' with left 1 and xoff -1 starts at column 0 and 'j' with left -1 and xoff
                // 1 does too.
                const int cx = b.left + x + g.xoff, cy = 11 - b.top + y;
                if (cx >= g.w) continue;  // cut off right of the advance
                ASSERT_GE(cx, 0);
                // The loader inverts the file's bytes, so equality with the coverage means
                // font_file_bytes wrote them inverted; the two inversions cancel out.
                EXPECT_EQ(font.atlas[(g.v + cy) * 256 + g.u + cx], b.coverage[size_t(y) * b.width + x])
                    << x << "," << y;
            }
    }
    EXPECT_EQ(font.glyphs['A'].xoff, -1);
    EXPECT_EQ(font.glyphs['j'].xoff, 1);
    // Measures agree with what the maker says.
    for (const std::string text : {"Aj i", "WAW", "x y", "\xE9\xE9"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(measure_text(font, text).first, mkfont::measure(packed, glyphs, text));
    }
}

#ifdef PLEXO_MKFONT_PATH

// The status stays -1 when the tool could not be started or did not exit by itself, for instance
// after a signal; out holds its output and error text together.
struct tool_run {
    int status = -1;
    std::string out;
};

// The n-th number (from 0) after `label` in the tool's output; fails the test when there is none.
int number_after(const std::string& out, const std::string& label, int n = 0) {
    const size_t at = out.find(label);
    if (at == std::string::npos) {
        ADD_FAILURE() << "no '" << label << "' in:\n" << out;
        return 0;
    }
    const char* p = out.c_str() + at + label.size();
    long v = 0;
    for (int i = 0; i <= n; ++i) {
        char* end = nullptr;
        v = std::strtol(p, &end, 10);
        // strtol leaves end at p when it finds no digits. It skips white space before a number but
        // nothing else, so in "84 15" number 0 is 84 and number 1 is 15, while a comma between
        // them would end up here.
        if (end == p) {
            ADD_FAILURE() << "no number " << i << " after '" << label << "'";
            return 0;
        }
        p = end;
    }
    return int(v);
}

// The command goes through the shell: args may carry several options in one string, and callers
// must quote font paths and texts themselves.
tool_run run_tool(const std::string& args) {
    tool_run r;
    const std::string cmd = std::string("'") + PLEXO_MKFONT_PATH + "' " + args + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[512];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    // The output has been read to its end by now, so the tool cannot be stuck on a full pipe while
    // pclose waits for it. The result is a wait status, not the exit code, and has to be unpacked.
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

const std::string dejavu_sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const std::string dejavu_mono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

TEST_F(TextTest, MadeFontLoadsAndMeasuresAsTheToolSays) {
    if (!std::filesystem::exists(dejavu_sans) || !std::filesystem::exists(dejavu_mono))
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    struct tool_case {
        std::string font;
        int size;
        std::string range;
        int glyphs;
    };
    // The counts follow from the ranges: 32..255 is 224 codes less the 33 without glyphs, 191;
    // 32..64 and 100..126 are 33 + 27 = 60; 100..126 and 32..110 are 27 + 79 less the 11 shared,
    // 95. A range string may hold a further --range because it is pasted into the command as it
    // is.
    const std::vector<tool_case> cases = {
        {dejavu_sans, 12, "32-126", 95},
        {dejavu_sans, 16, "32-126", 95},
        {dejavu_mono, 12, "32-126", 95},
        {dejavu_sans, 14, "32-255", 191},  // Latin-1: 128..160 have no glyphs
        {dejavu_sans, 12, "32-64 --range 100-126", 60},  // ranges add up
        {dejavu_sans, 12, "100-126 --range 32-110", 95},  // overlapping ones too
    };
    const std::vector<std::string> texts = {"Hello, world", "The quick brown fox", "iiii", "W@W"};
    for (const tool_case& c : cases) {
        SCOPED_TRACE(c.font + " " + std::to_string(c.size));
        std::string args = "--range " + c.range + " --preview preview.png";
        // The texts go in single quotes, so one with an apostrophe would break the command.
        for (const std::string& t : texts) args += " --measure '" + t + "'";
        const tool_run r = run_tool(args + " '" + c.font + "' " + std::to_string(c.size) + " made.fnt");
        ASSERT_EQ(r.status, 0) << r.out;
        EXPECT_NE(r.out.find(std::to_string(c.glyphs) + " glyphs"), std::string::npos) << r.out;
        EXPECT_TRUE(std::filesystem::exists(dir_ / "preview.png"));

        // Slot 3 is loaded again for each case; the count below holds because a load clears the
        // present flags of the font before.
        fnt_init(3, "made.fnt");
        const tfont& font = font_table[3];
        int present = 0;
        for (const tglyph& g : font.glyphs) present += g.present;
        EXPECT_EQ(present, c.glyphs);
        EXPECT_EQ(font.line_height(), number_after(r.out, "line height "));
        EXPECT_GT(font.line_height(), c.size);
        // The fifth case has no codes 65..99, so "Hello, world" and "W@W" also check that tool and
        // engine agree on characters the font lacks.
        for (const std::string& t : texts) {
            const std::string said = "measure \"" + t + "\": ";
            EXPECT_EQ(measure_text(font, t),
                      std::make_pair(number_after(r.out, said, 0), number_after(r.out, said, 1)));
        }
        // In a fixed-width font the narrowest and widest letters advance alike, a check that does
        // not rest on the tool's own figures.
        if (c.font == dejavu_mono) {
            EXPECT_EQ(measure_text(font, "iiii").first, measure_text(font, "WWWW").first);
        }
        // Drawn, the text leaves ink of its colour in the frame.
        the_scene->renderer->clear(0);
        fnt_textout(3, 2, 2, 0x00FFFFFF, 0, "Hello");
        int inked = 0, full = 0;
        for (uint32_t p : snapshot()) {
            inked += p != 0;
            full += p == 0x00FEFEFE;  // full coverage of white over black
            EXPECT_EQ(p & 0xFF, (p >> 8) & 0xFF) << "grey ink only";
        }
        EXPECT_GT(inked, 3 * c.size);
        EXPECT_GT(full, 0);
    }
}

// Windows-1252 codes: 0x80..0x9F get the euro sign, quotes and dashes (DejaVu has glyphs
// for all 27), the five empty codes none; in Latin-1 the same codes are control characters.
TEST_F(TextTest, ToolMakesWindows1252Fonts) {
    if (!std::filesystem::exists(dejavu_sans)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    // 105 and 106 are added because the tool refuses a font without 'i' and 'j', from which the
    // metrics come.
    const std::string range = " --range 128-159 --range 105-106 '" + dejavu_sans + "' 16 made.fnt";
    tool_run r = run_tool("--encoding cp1252" + range);
    ASSERT_EQ(r.status, 0) << r.out;
    // 32 codes less the five empty ones are 27, and 'i' and 'j' make 29.
    EXPECT_NE(r.out.find("29 glyphs of codes 105..106, 128..159 (Windows-1252)"), std::string::npos)
        << r.out;
    fnt_init(3, "made.fnt");
    for (int code = 128; code < 160; ++code) {
        const bool empty = code == 129 || code == 141 || code == 143 || code == 144 || code == 157;
        EXPECT_EQ(font_table[3].glyphs[code].present != 0, !empty) << code;
    }
    // The euro sign and the em dash have ink of their own.
    EXPECT_GT(measure_text(font_table[3], "\x80\x97").first, measure_text(font_table[3], "\x81\x81").first);
    r = run_tool("--encoding latin1" + range);
    ASSERT_EQ(r.status, 0) << r.out;
    fnt_init(3, "made.fnt");
    // Slot 3 held the Windows-1252 glyphs until this load, so the loop also shows that their flags
    // are cleared.
    for (int code = 128; code < 160; ++code) EXPECT_EQ(font_table[3].glyphs[code].present, 0) << code;
}

TEST_F(TextTest, ToolSaysClearlyWhatItCannotMake) {
    if (!std::filesystem::exists(dejavu_sans)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    write("keep.fnt", "old");
    struct bad_run {
        std::string args;
        int status;
        std::string says;
    };
    // Status 2 is for a command line the tool cannot accept, 1 for a valid request it cannot carry
    // out. Digits alone lack both 'i' and 'j', and the line height is the complaint expected; with
    // 'j' added, the advance is. At size 1 an advance of -1 means an 'i' cell one column wide.
    const std::vector<bad_run> cases = {
        {"'" + dejavu_sans + "' 200 keep.fnt", 1, "does not fit"},
        {"--range 32-255 '" + dejavu_sans + "' 40 keep.fnt", 1, "at most 255 fit"},
        {"no-such-font.ttf 16 keep.fnt", 1, "cannot open the font"},
        {"'" + dejavu_sans + "' 0 keep.fnt", 2, "SIZE must be"},
        {"--range 90-80 '" + dejavu_sans + "' 12 keep.fnt", 2, "--range"},
        {"--bogus '" + dejavu_sans + "' 12 keep.fnt", 2, "unknown option"},
        {"'" + dejavu_sans + "' 12", 2, "expected FONT SIZE OUTPUT"},
        {"--encoding koi8-r '" + dejavu_sans + "' 12 keep.fnt", 2, "--encoding takes latin1 or cp1252"},
        {"--range 48-57 '" + dejavu_sans + "' 12 keep.fnt", 1,
         "keep.fnt is not written: the line height comes out as 0"},
        {"--range 48-57 --range 106-106 '" + dejavu_sans + "' 12 keep.fnt", 1,
         "the default advance comes out as -2"},
        {"'" + dejavu_sans + "' 1 keep.fnt", 1, "the default advance comes out as -1"},
    };
    for (const bad_run& c : cases) {
        SCOPED_TRACE(c.args);
        const tool_run r = run_tool(c.args);
        EXPECT_EQ(r.status, c.status) << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
        // Read back after each run, so a tool that opened or truncated its output before finding
        // the error would be caught by the case that did it.
        std::ifstream f(dir_ / "keep.fnt");
        std::string content((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        EXPECT_EQ(content, "old") << "a failed run leaves the output as it was";
    }
}

#endif  // PLEXO_MKFONT_PATH

}  // namespace
}  // namespace text_test
