// text_layout_test.cpp
// Glyph quads, advances, measurement and paragraph breaking, seen through a routine that
// records what the real rasteriser hands it.
#include "text_fixture.h"

#include <functional>

namespace text_test {
namespace {

constexpr int slot = 2;

// A drawn glyph of the grid font, told apart by its atlas column (= its code).
struct placed {
    char c;
    int x, y;
    bool operator==(const placed&) const = default;
};
std::ostream& operator<<(std::ostream& os, const placed& p) {
    return os << "'" << p.c << "'@(" << p.x << "," << p.y << ")";
}

std::vector<placed> placed_glyphs() {
    std::vector<placed> out;
    for (const seen_quad& q : seen)
        if (!q.spans.empty()) out.push_back({char(int(q.spans.front().u)), q.left(), q.top()});
    return out;
}

// Where the grid font puts the characters of `lines`, line i at y0 + 11 i. Codes below 32
// have no glyph there: they advance the pen by the default advance 4.
std::vector<placed> expected_lines(const std::vector<std::string>& lines, int x0, int y0) {
    std::vector<placed> out;
    for (size_t i = 0; i < lines.size(); ++i) {
        int pen = x0;
        for (char c : lines[i]) {
            if (c >= 32) out.push_back({c, pen, y0 + 11 * int(i)});
            pen += c >= 32 ? 5 : 4;
        }
    }
    return out;
}

TEST_F(TextTest, GlyphQuadsOfAA) {
    font_file f;
    f.glyph('A', 0, 0, 8, 12, 0).rows = 12;
    load(slot, f, true);
    fnt_textout(slot, 10, 20, 0x00ABCDEF, 0, "AA");

    ASSERT_EQ(seen.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const seen_quad& q = seen[i];
        EXPECT_EQ(q.texture, PLEXO_DESIG_FONT0 + slot);
        EXPECT_EQ(q.atlas, font_table[slot].atlas);
        EXPECT_EQ(q.atlas_height, 12);
        ASSERT_EQ(q.spans.size(), 12u) << "rows 20..31";
        for (size_t r = 0; r < 12; ++r) {
            const seen_span& s = q.spans[r];
            EXPECT_EQ(s.row, 20 + int(r));
            EXPECT_EQ(s.col, i == 0 ? 10 : 17) << "quads over x 10..18 and 17..25";
            EXPECT_EQ(s.count, 8);
            EXPECT_FLOAT_EQ(s.u, 0.0f);
            EXPECT_FLOAT_EQ(s.du, 1.0f);
            EXPECT_FLOAT_EQ(s.v, float(r) + 0.9375f) << "atlas rows 0..12, sampled 15/16 down";
            EXPECT_FLOAT_EQ(s.dv, 0.0f);
        }
    }
    EXPECT_EQ(vary[PLEXO_VARY_COLOR], 0x00ABCDEFu);
    EXPECT_EQ(fnt_textsize(slot, "AA"), std::make_pair(14, 0)) << "no glyph 106: line height 0";
}

TEST_F(TextTest, AdvancesOfPresentAndAbsentGlyphs) {
    font_file f;
    f.glyph('B', 40, 0, 6, 9, 2)    // xoff 2: drawn 2 left of the pen, advance 6 - 2 - 1 = 3
        .glyph('i', 60, 0, 7, 9, 0)  // default advance 5
        .glyph('j', 70, 0, 3, 9, -4)
        .glyph('\t', 80, 0, 4, 9, 0);  // a control character with a glyph draws and advances
    f.rows = 9;
    load(slot, f, true);
    fnt_textout(slot, 10, 5, 1, 7, "BBxj\ti");  // sh 7 is ignored: the font's routine draws

    // pens: 10 -> 13 (B) -> 16 (B) -> 21 (x absent) -> 27 (j: 3 + 4 - 1) -> 30 (tab) -> 36
    const std::vector<int> lefts = {8, 11, 25, 27, 30};
    ASSERT_EQ(seen.size(), lefts.size());
    for (size_t i = 0; i < lefts.size(); ++i) EXPECT_EQ(seen[i].left(), lefts[i]) << i;
    EXPECT_EQ(seen[2].spans.front().count, 3) << "j: 3 columns, 4 right of the pen";
    EXPECT_EQ(fnt_textsize(slot, "BBxj\ti"), std::make_pair(26, 9));
    EXPECT_EQ(fnt_textsize(slot, ""), std::make_pair(0, 9));
}

TEST_F(TextTest, EmptyTextSetsTheColourAndDrawsNothing) {
    load(slot, grid_font(), true);
    vary[PLEXO_VARY_COLOR] = 0;
    fnt_textout(slot, 0, 0, 0x00112233, 0, "");
    EXPECT_EQ(vary[PLEXO_VARY_COLOR], 0x00112233u);
    fnt_textout3d(slot, 0, 0, 5.0f, 0x00445566, 0, "");
    EXPECT_EQ(vary[PLEXO_VARY_COLOR], 0x00445566u);
    glyph_run(font_table[slot], 0, 0, 0x00778899, "abc", 0);
    EXPECT_EQ(vary[PLEXO_VARY_COLOR], 0x00778899u);
    glyph_run(font_table[slot], 0, 0, 0x0000000A, "abc", -3);
    EXPECT_EQ(vary[PLEXO_VARY_COLOR], 0x0000000Au);
    EXPECT_TRUE(seen.empty());

    // glyph_run draws only the first count characters; a count past the end stops at the end.
    glyph_run(font_table[slot], 0, 0, 1, "abc", 2);
    EXPECT_EQ(seen.size(), 2u);
    glyph_run(font_table[slot], 0, 0, 1, "abc", 99);
    EXPECT_EQ(seen.size(), 5u);

    // An empty paragraph draws no line, so the colour stays.
    fnt_parout(slot, 100, 0, 0, 0x00FFFFFF, 0, "");
    EXPECT_EQ(vary[PLEXO_VARY_COLOR], 1u);
}

TEST_F(TextTest, NeverLoadedSlotMeasuresMinusTwoPerCharacter) {
    EXPECT_EQ(fnt_textsize(7, "hello"), std::make_pair(-10, 0));
    EXPECT_EQ(fnt_textsize(7, std::string("\0\n", 2)), std::make_pair(-4, 0));
    EXPECT_EQ(fnt_parsize(7, 30, "hello"), std::make_pair(30, 1)) << "line pitch 0 + 1";
    fnt_textout(7, 10, 10, 0x00FFFFFF, 0, "hello");
    EXPECT_EQ(snapshot(), std::vector<uint32_t>(frame_w * frame_h, backdrop));
}

struct paragraph_case {
    const char* name;
    std::string text;
    int32_t mw;
    std::vector<std::string> lines;
};

TEST_F(TextTest, ParagraphBreaking) {
    // Grid font: advance 5 for every printable character, 0 below 32, line pitch 11.
    const std::vector<paragraph_case> cases = {
        {"fits: one line, as fnt_textout", "hello world", 1000, {"hello world"}},
        {"'hello wor' below mw, 'hello worl' reaches it", "hello world", 50, {"hello ", "world"}},
        {"'hello world' just below mw", "hello world", 56, {"hello world"}},
        {"'hello world' reaching mw", "hello world", 55, {"hello ", "world"}},
        {"newline break", "ab\ncd", 1000, {"ab\n", "cd"}},
        {"text ending in a newline", "a\n", 1000, {"a\n"}},
        {"empty lines", "\n\nx", 1000, {"\n", "\n", "x"}},
        {"the space that reaches mw ends its line", "abc def", 20, {"abc ", "def"}},
        {"characters after the space are scanned again", "a bc d", 20, {"a ", "bc ", "d"}},
        {"a word wider than mw breaks before the character that reaches it",
         "abcdefgh", 20, {"abc", "def", "gh"}},
        {"a long word after a space", "ab cdefghij", 20, {"ab ", "cde", "fgh", "ij"}},
        {"width 0: one character per line", "ab c", 0, {"a", "b", " ", "c"}},
        {"negative width", "ab", -7, {"a", "b"}},
        {"width 0 with a newline", "a\nb", 0, {"a", "\n", "b"}},
        {"control characters take no layout width, but draw with the default advance",
         "a\t\t\tb c", 20, {"a\t\t\tb ", "c"}},
    };
    load(slot, grid_font(), true);
    for (const paragraph_case& c : cases) {
        SCOPED_TRACE(c.name);
        seen.clear();
        fnt_parout(slot, c.mw, 3, 4, 0x00FFFFFF, 0, c.text);
        EXPECT_EQ(placed_glyphs(), expected_lines(c.lines, 3, 4));
    }
}

TEST_F(TextTest, ParagraphOfOneLineDrawsLikeTextout) {
    load(slot, grid_font());
    fnt_textout(slot, 7, 9, 0x00FF8000, 0, "hello world");
    const std::vector<uint32_t> line = snapshot();
    the_scene->renderer->clear(backdrop);
    fnt_parout(slot, 1000, 7, 9, 0x00FF8000, 0, "hello world");
    EXPECT_EQ(snapshot(), line);
}

struct measure_case {
    const char* name;
    std::string text;
    int32_t wmax;
    std::pair<int32_t, int32_t> paragraph;  // measure_paragraph: widest, height
    std::pair<int32_t, int32_t> parsize;    // fnt_parsize
};

TEST_F(TextTest, ParagraphMeasures) {
    const std::vector<measure_case> cases = {
        {"empty text", "", 100, {0, 0}, {100, 0}},
        {"empty text, negative width", "", -5, {0, 0}, {0, 0}},
        {"a and a newline: one line", "a\n", 100, {5, 11}, {100, 11}},
        {"a, newline, b: two lines", "a\nb", 100, {5, 22}, {100, 22}},
        {"ab, newline, cd", "ab\ncd", 1000, {10, 22}, {1000, 22}},
        {"the last line does not count", "a\nbbbbbb", 1000, {5, 22}, {1000, 22}},
        {"a width break measures the text before its space", "hello world", 50, {25, 22}, {50, 22}},
        {"no break", "hello", 1000, {0, 11}, {1000, 11}},
        {"word wider than the width", "abcdefgh", 20, {15, 33}, {20, 33}},
        {"width 0: a line of one character measures it", "ab", 0, {5, 22}, {5, 22}},
        {"negative width, a space line", "a b", -3, {5, 33}, {5, 33}},
        {"control characters take no layout width", "a\t\t\tb c", 20, {10, 22}, {20, 22}},
    };
    load(slot, grid_font());
    for (const measure_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(measure_paragraph(font_table[slot], c.text, c.wmax), c.paragraph);
        EXPECT_EQ(fnt_parsize(slot, c.wmax, c.text), c.parsize);
    }
}

// Whatever the width, every character is drawn exactly once and in order, lines follow one
// another at the line pitch, no glyph starts at or past mw (when mw admits a glyph at all),
// and the drawn lines are the lines the measure counts.
TEST_F(TextTest, LayoutDrawsEveryCharacterOnceAtAnyWidth) {
    scene_create(1100, 1500);  // room for the text at one character per line
    load(slot, grid_font(), true);
    const std::string text = "The quick brown fox\njumps over the lazy dog. Pack my box with "
                             "five dozen liquor jugs.  Two  spaces and averyveryverylongword end";
    std::string printable;
    for (char c : text)
        if (c >= 32) printable += c;
    for (int32_t mw : {-1, 0, 1, 5, 6, 17, 40, 63, 100, 1000}) {
        SCOPED_TRACE(mw);
        seen.clear();
        fnt_parout(slot, mw, 0, 0, 1, 0, text);
        std::string drawn;
        int last_y = 0;
        for (const placed& p : placed_glyphs()) {
            drawn += p.c;
            EXPECT_EQ(p.y % 11, 0);
            EXPECT_GE(p.y, last_y);
            last_y = p.y;
            if (mw > 5) {
                EXPECT_LT(p.x, mw);
            }
        }
        EXPECT_EQ(drawn, printable);
        const int lines = measure_paragraph(font_table[slot], text, mw).second / 11;
        EXPECT_EQ(last_y / 11 + 1, lines) << "the text ends in a printable character";
    }
}

TEST_F(TextTest, ScriptMethodsCheckSceneFirstThenSlot) {
    load(slot, grid_font());
    struct call {
        const char* method;
        std::function<void(int32_t)> run;
        bool needs_scene;
    };
    const std::vector<call> calls = {
        {"fnt_textout", [](int32_t f) { fnt_textout(f, 0, 0, 1, 0, "a"); }, true},
        {"fnt_textout3d", [](int32_t f) { fnt_textout3d(f, 0, 0, 1.0f, 1, 0, "a"); }, true},
        {"fnt_parout", [](int32_t f) { fnt_parout(f, 50, 0, 0, 1, 0, "a"); }, true},
        {"fnt_textsize", [](int32_t f) { fnt_textsize(f, "a"); }, false},
        {"fnt_parsize", [](int32_t f) { fnt_parsize(f, 50, "a"); }, false},
    };
    for (const call& c : calls) {
        SCOPED_TRACE(c.method);
        for (int32_t bad : {-1, 10, 1000000}) {
            const script_error e = error_of([&] { c.run(bad); });
            EXPECT_EQ(e.kind, error_kind::value_error);
            EXPECT_EQ(std::string(e.what()),
                      std::string(c.method) + ": ifnt must be in 0..9, got " + std::to_string(bad));
        }
    }
    EXPECT_EQ(snapshot(), std::vector<uint32_t>(frame_w * frame_h, backdrop));

    scene_destroy();
    for (const call& c : calls) {
        SCOPED_TRACE(c.method);
        if (c.needs_scene) {
            const script_error e = error_of([&] { c.run(10); });  // the scene check comes first
            EXPECT_EQ(e.kind, error_kind::runtime_error);
            EXPECT_NE(std::string(e.what()).find(c.method), std::string::npos) << e.what();
        } else {
            EXPECT_NO_THROW(c.run(slot));
        }
    }
}

TEST_F(TextTest, PositionsOutsideTheFixedPointRangeAreRefused) {
    load(slot, grid_font(), true);
    EXPECT_EQ(error_of([] { fnt_textout(slot, 32768, 0, 1, 0, "a"); }).what(),
              std::string("fnt_textout: x must be in -32768..32767, got 32768"));
    EXPECT_EQ(error_of([] { fnt_parout(slot, 9, -32769, 0, 1, 0, "a"); }).what(),
              std::string("fnt_parout: x must be in -32768..32767, got -32769"));
    EXPECT_EQ(error_of([] { fnt_textout3d(slot, 0, 134217728, 0.0f, 1, 0, "a"); }).what(),
              std::string("fnt_textout3d: y must be in -134217728..134217727, got 134217728"));
    EXPECT_TRUE(seen.empty());

    // A pen from the left end of the range crosses the frame and runs past the right end:
    // the glyphs in the frame are drawn, those out of the range are skipped.
    fnt_textout(slot, -32768, 10, 1, 0, std::string(20000, 'a'));
    ASSERT_EQ(seen.size(), 20u) << "pens -3, 2, ..., 92 of 'a' + 5k";
    EXPECT_EQ(seen.front().left(), 0);
    EXPECT_EQ(seen.front().spans.front().u, float('a' + 3)) << "clipped 3 columns in";
    EXPECT_EQ(seen[1].left(), 2);
    EXPECT_EQ(seen.back().left(), 92);
    seen.clear();
    fnt_textout(slot, 32760, 0, 1, 0, "abc");
    fnt_parout(slot, 1000000, 32767, 20, 1, 0, "abcdefgh");
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(vary[PLEXO_VARY_COLOR], 1u);
}

}  // namespace
}  // namespace text_test
