// poly_test.cpp
// draw_poly: rounding of positions, whole vertices only, checks before any drawing.
#include <cmath>
#include <limits>

#include "draw2d_fixture.h"

namespace draw2d_test {
namespace {

// Infinity and NaN stand for the inputs that no scale can bring into range; a list may hold them,
// so the conversion has to refuse them explicitly.
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// The range check has to follow the rounding, which makes the two ends differ: 32768 - 2^-17
// scales to 2147483647.5, rounds up to 2^31 and is refused, while -32768 - 2^-17 scales to
// -2147483648.5, rounds to the even -2^31 and still fits.
TEST(PositionToFixed, RoundsToNearestWithTiesToEven) {
    const struct {
        double v, scale;
        bool ok;
        // Compared only where ok is true; the 0 in refused rows is a filler.
        int32_t want;
    } cases[] = {
        {10.5, 65536, true, 688128},
        {0.03125, 16, true, 0},   // 0.5 -> 0
        {0.09375, 16, true, 2},   // 1.5 -> 2
        {0.15625, 16, true, 2},   // 2.5 -> 2
        {-0.03125, 16, true, 0},  // -0.5 -> 0, not -1
        {-0.09375, 16, true, -2},
        {2.0 - 0x1p-17, 65536, true, 131072},  // 131071.5 -> 131072
        {2.0 + 0x1p-17, 65536, true, 131072},  // 131072.5 -> 131072
        {0.4 / 65536, 65536, true, 0},
        {0.6 / 65536, 65536, true, 1},
        {-32768.0, 65536, true, std::numeric_limits<int32_t>::min()},
        {-32768.0 - 0x1p-17, 65536, true, std::numeric_limits<int32_t>::min()},  // tie to even
        {-32768.0 - 0x1p-16, 65536, false, 0},
        {32768.0 - 0x1p-16, 65536, true, std::numeric_limits<int32_t>::max()},
        {32768.0 - 0x1p-17, 65536, false, 0},  // 2^31 - 0.5 rounds to 2^31
        {32768.0, 65536, false, 0},
        {134217727.9375, 16, true, std::numeric_limits<int32_t>::max()},
        {134217727.96875, 16, false, 0},
        {-134217728.0, 16, true, std::numeric_limits<int32_t>::min()},
        {1e300, 65536, false, 0},
        {inf, 16, false, 0},
        {-inf, 65536, false, 0},
        {nan, 65536, false, 0},
    };
    for (const auto& c : cases) {
        // No row expects 12345, so a conversion that reports success without storing a result
        // fails the comparison below.
        int32_t out = 12345;
        EXPECT_EQ(position_to_fixed(c.v, c.scale, out), c.ok) << c.v << " x " << c.scale;
        if (c.ok) {
            EXPECT_EQ(out, c.want) << c.v << " x " << c.scale;
        }
    }
}

// A quad 8 pixels wide and 8 rows tall with v running 0..128: the row sampled on the first
// row shows the sub-row position of its top edge (prestep of 15 - y mod 16 sixteenths).
TEST_F(Draw2d, PolyPositionsAreRoundedWithTiesToEven) {
    const struct {
        double left, top;
        // v grows by 128 over 8 rows, 16 texels a row, so a sixteenth of a row is one texel. A top
        // edge at fixed y 2 gives 15 - 2 = 13; truncating 1.5 to 1 would give 14, as would
        // rounding 0.5 up to 1.
        int first_row_v;  // texel row sampled on frame row 0
    } cases[] = {
        {2.0, 0.03125, 15},         // y 0.5/16 -> 0
        {2.0, 0.09375, 13},         // y 1.5/16 -> 2
        {2.0 - 0x1p-17, 0.03125, 15},  // x 131071.5 -> 131072: column 1 stays empty
    };
    fill_where(4);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "left " << c.left << " top " << c.top);
        // Each case starts from an empty frame, otherwise pixels of the previous quad could hide a
        // column or row that this one misses.
        the_scene->renderer->clear(backdrop);
        fake_list vtx{c.left, c.top, 0, 0,  10, c.top, 8, 0,
                      10, c.top + 8, 8, 128, c.left, c.top + 8, 0, 128};
        draw_poly(4, vtx, sh_2d);
        for (int y = 0; y < frame_h; ++y)
            for (int x = 0; x < frame_w; ++x) {
                const bool inside = x >= 2 && x < 10 && y < 8;
                // u runs 0..8 over 8 columns, one texel per pixel, so both texel coordinates
                // follow directly from the pixel's position.
                const uint32_t want = inside ? where(x - 2, c.first_row_v + 16 * y) : backdrop;
                ASSERT_EQ(pixel(x, y), want) << "pixel (" << x << ", " << y << ")";
            }
    }
}

TEST_F(Draw2d, PolyReadsWholeVerticesOnly) {
    // 3 numbers: no vertex, nothing read, nothing drawn.
    const std::vector<uint32_t> before = snapshot();
    fake_list three{5, 5, 0};
    draw_poly(0, three, sh_record);
    EXPECT_TRUE(three.reads.empty());
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(snapshot(), before);

    // 10 numbers: two vertices reach the rasteriser (a line: no span), the last two numbers
    // are never read.
    fake_list ten{5, 5, 0, 0, 30, 30, 9, 9, 7, 7};
    // Two vertices leave no span to record, so the marker is the only witness of the draw: the
    // rasteriser replaces it with the texture's designation.
    vary[PLEXO_VARY_TEXTURE] = draw_marker;
    draw_poly(6, ten, sh_record);
    // Each number of the two whole vertices is read once, in list order.
    EXPECT_EQ(ten.reads, (std::vector<int64_t>{0, 1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(vary[PLEXO_VARY_TEXTURE], texture_designation(6)) << "no draw was made";
    EXPECT_TRUE(seen.empty());

    // A triangle followed by two stray numbers draws exactly the triangle.
    fill_where(6);
    fake_list triangle{4, 4, 0, 0, 40, 10, 36, 6, 12, 40, 8, 36};
    draw_poly(6, triangle, sh_2d);
    const std::vector<uint32_t> want = snapshot();
    EXPECT_NE(want, before);
    the_scene->renderer->clear(backdrop);
    fake_list stray = triangle;
    // As a third dimension of proof, these would be the x and y of a fourth vertex, and both are
    // values the position check refuses; the call succeeds only if they are never looked at.
    stray.items.push_back(1e300);
    stray.items.push_back(nan);
    draw_poly(6, stray, sh_2d);
    EXPECT_EQ(snapshot(), want);
}

// 21 is the largest vertex count accepted; 22 is refused in the next test.
TEST_F(Draw2d, PolyOfTwentyOneVerticesIsDrawn) {
    fake_list vtx;
    for (int k = 0; k < 21; ++k) {
        const double a = 2 * M_PI * k / 21;
        // The vertices lie on a circle of radius 20 around (32, 24); u and v stay 0 because only
        // the coverage is checked.
        vtx.items.insert(vtx.items.end(), {32 + 20 * std::cos(a), 24 + 20 * std::sin(a), 0, 0});
    }
    vtx.items.push_back(99);  // a remainder of three numbers is ignored
    vtx.items.push_back(99);
    vtx.items.push_back(99);
    draw_poly(0, vtx, sh_record);
    ASSERT_EQ(seen.size(), 1u);
    int pixels = 0;
    for (const seen_span& s : seen[0].spans) pixels += s.count;
    // The polygon inscribed in the disc covers about 1238 pixels against the disc's 1257, so the
    // tolerance also leaves room for the rounding at the edges.
    EXPECT_NEAR(pixels, M_PI * 400, 60);  // about the disc's area
    for (size_t r = 1; r < seen[0].spans.size(); ++r)  // one span per row, rows in order
        EXPECT_EQ(seen[0].spans[r].first / frame_w, seen[0].spans[r - 1].first / frame_w + 1);
}

TEST_F(Draw2d, PolyChecksEverythingBeforeDrawing) {
    // Indexes run from 0 to n - 1, so n itself is the first one refused.
    const int32_t n = shader_count();
    fake_list twenty_two;
    // Every value is a valid coordinate, so the vertex count is the only reason for refusal.
    for (int k = 0; k < 22 * 4; ++k) twenty_two.items.push_back(k % 4 == 0 ? k : 1);
    struct bad {
        const char* name;
        int32_t tx, sh;
        // Elements 8 to 11 are the last vertex, so a bad value there comes after two good vertices
        // and shows that nothing is drawn until the whole list is checked.
        int64_t element;  // element of the triangle to replace, -1 for none
        double value;
        int64_t fail_at;
        error_kind kind;
        std::string message;
        bool reads_list;
    };
    // The position limits are 2^31 divided by the scale: 32768 for x at 65536 and 134217728 for y
    // at 16. An error raised by reading the list must come through with its own kind and text.
    const bad cases[] = {
        {"tx", 32, 9, -1, 0, -1, error_kind::value_error, "draw_poly: tx must be in 0..31, got 32", false},
        {"sh", 0, n, -1, 0, -1, error_kind::value_error,
         "draw_poly: sh must be in 0.." + std::to_string(n - 1) + ", got " + std::to_string(n), false},
        {"no routine", 0, sh_missing, -1, 0, -1, error_kind::value_error,
         "draw_poly: sh " + std::to_string(sh_missing) + " (\"missing\") has no routine", false},
        {"x", 0, 9, 8, 40000, -1, error_kind::value_error,
         "draw_poly: vtx[8] must be a number in [-32768, 32768), got 40000", true},
        {"y", 0, 9, 9, inf, -1, error_kind::value_error,
         "draw_poly: vtx[9] must be a number in [-134217728, 134217728), got inf", true},
        {"nan", 0, 9, 8, nan, -1, error_kind::value_error,
         "draw_poly: vtx[8] must be a number in [-32768, 32768), got nan", true},
        {"u", 0, 9, 10, 4294967296.0, -1, error_kind::value_error,
         "draw_poly: vtx[10] must be in -2147483648..2147483647, got 4294967296", true},
        {"read", 0, 9, -1, 0, 11, error_kind::pending, "IndexError: list index out of range", true},
    };
    fill_where(0);
    const std::vector<uint32_t> before = snapshot();
    for (const bad& c : cases) {
        SCOPED_TRACE(c.name);
        fake_list vtx{4, 4, 0, 0, 40, 10, 36, 6, 12, 40, 8, 36};
        if (c.element >= 0) vtx.items[static_cast<size_t>(c.element)] = c.value;
        vtx.fail_at = c.fail_at;
        // Set again for each case, so a draw made by one case cannot be blamed on another.
        vary[PLEXO_VARY_TEXTURE] = draw_marker;
        const script_error e = error_of([&] { draw_poly(c.tx, vtx, c.sh); });
        EXPECT_EQ(e.kind, c.kind);
        EXPECT_EQ(std::string(e.what()), c.message);
        // Bad tx and sh values must be refused before the list is touched.
        EXPECT_EQ(vtx.reads.empty(), !c.reads_list);
        EXPECT_EQ(vary[PLEXO_VARY_TEXTURE], draw_marker) << "the rasteriser was called";
    }
    const script_error e = error_of([&] { draw_poly(0, twenty_two, 9); });
    EXPECT_EQ(std::string(e.what()), "draw_poly: vertex count must be in 0..21, got 22");
    EXPECT_TRUE(twenty_two.reads.empty());
    // The frame is not cleared between cases, so this one comparison covers all the refused calls.
    EXPECT_EQ(snapshot(), before);
}

}  // namespace
}  // namespace draw2d_test
