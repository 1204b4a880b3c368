// window_test.cpp
// draw_window: the designed draws in the designed order, texels from the chosen skin only,
// the blur first, bounds of the fixed-point range.
#include "draw2d_fixture.h"

namespace draw2d_test {
namespace {

constexpr int tag_blur = 1, tag_cell = 2;

struct cell_at {
    int32_t x, y, du, dv;  // position and offset inside the skin
};

// The designed order of the cells of a w x h window at (x, y).
std::vector<cell_at> designed_cells(int32_t x, int32_t y, int32_t w, int32_t h) {
    std::vector<cell_at> c{{x, y, 0, 0}, {x + 8 * w, y, 16, 0}, {x + 8 * w, y + 8 * h, 16, 16},
                           {x, y + 8 * h, 0, 16}};
    for (int j = 1; j < h; ++j)
        for (int i = 1; i < w; ++i) c.push_back({x + 8 * i, y + 8 * j, 8, 8});
    for (int i = 1; i < w; ++i) {
        c.push_back({x + 8 * i, y, 8, 0});
        c.push_back({x + 8 * i, y + 8 * h, 8, 16});
    }
    for (int j = 1; j < h; ++j) {
        c.push_back({x, y + 8 * j, 0, 8});
        c.push_back({x + 8 * w, y + 8 * j, 16, 8});
    }
    return c;
}

// The window drawn cell by cell in the designed order, every cell drawn.
void reference_window(int32_t m, int32_t x, int32_t y, int32_t w, int32_t h) {
    window_cell(x, y, 8 * w + 8, 8 * h + 8, 24 * m, 0, shader_prewindow_routine());
    for (const cell_at& c : designed_cells(x, y, w, h))
        window_cell(c.x, c.y, 8, 8, 24 * m + c.du, c.dv, nullptr);
}

// Texture 15 with skin m's 24 x 24 texels telling where they are and every other texel
// a colour no skin texel has.
void paint_skin(int32_t m) {
    uint32_t* t = texels(15);
    for (int v = 0; v < 512; ++v)
        for (int u = 0; u < 512; ++u) {
            const bool in_skin = u >= 24 * m && u < 24 * m + 24 && v < 24;
            t[v * 512 + u] = in_skin ? where(u, v) : 0x00FEFEFEu;
        }
}

// A frame whose every pixel differs, so that the blur changes it.
void paint_frame() {
    for (int i = 0; i < frame_w * frame_h; ++i)
        the_scene->renderer->current[i] = static_cast<uint32_t>(i) * 2654435761u;
}

class Window : public Draw2d {};

TEST_F(Window, FrameIssuesTheDesignedDrawsInOrder) {
    const struct {
        int32_t m, x, y, w, h;
    } cases[] = {{0, 8, 4, 1, 1}, {2, 8, 4, 3, 2}, {1, 0, 0, 7, 5}, {3, 20, 10, 2, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "w " << c.w << " h " << c.h);
        seen.clear();
        window_frame(c.x, c.y, c.w, c.h, c.m, &record<tag_blur>, &record<tag_cell>);
        const std::vector<cell_at> cells = designed_cells(c.x, c.y, c.w, c.h);
        ASSERT_EQ(seen.size(), static_cast<size_t>((c.w + 1) * (c.h + 1) + 1));
        ASSERT_EQ(seen.size(), cells.size() + 1);

        const seen_draw& blur = seen[0];
        EXPECT_EQ(blur.tag, tag_blur);
        EXPECT_EQ(blur.texture, texture_designation(15));
        ASSERT_EQ(blur.spans.size(), static_cast<size_t>(8 * c.h + 8));
        EXPECT_EQ(blur.spans[0].first, c.y * frame_w + c.x);
        EXPECT_EQ(blur.spans[0].count, 8 * c.w + 8);
        EXPECT_EQ(blur.spans[0].u, 24.0f * c.m);

        for (size_t k = 0; k < cells.size(); ++k) {
            SCOPED_TRACE(testing::Message() << "cell " << k);
            const seen_draw& d = seen[k + 1];
            EXPECT_EQ(d.tag, tag_cell);
            EXPECT_EQ(d.texture, texture_designation(15));
            ASSERT_EQ(d.spans.size(), 8u);
            EXPECT_EQ(d.spans[0].first, cells[k].y * frame_w + cells[k].x);
            EXPECT_EQ(d.spans[0].count, 8);
            EXPECT_EQ(d.spans[0].u, static_cast<float>(24 * c.m + cells[k].du));
            EXPECT_EQ(d.spans[0].du, 1.0f);
            EXPECT_EQ(static_cast<int>(d.spans[0].v), cells[k].dv);
        }
    }
}

// On black, the blur leaves black and every cell pixel is half its skin texel.
TEST_F(Window, CellsComeFromTheChosenSkinOnly) {
    const struct {
        int32_t m, x, y, w, h;
    } cases[] = {{2, 8, 4, 1, 1}, {2, 8, 4, 3, 2}, {0, 0, 0, 7, 5}, {20, 30, 9, 2, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "m " << c.m << " w " << c.w << " h " << c.h);
        paint_skin(c.m);
        texels(15)[8 * 512 + 24 * c.m + 9] = 0x00FF00FF;  // a keyed centre texel
        the_scene->renderer->clear(0);
        draw_window(c.m, c.x, c.y, c.w, c.h);
        for (int y = 0; y < frame_h; ++y)
            for (int x = 0; x < frame_w; ++x) {
                uint32_t want = 0;
                const int px = x - c.x, py = y - c.y;
                if (px >= 0 && px < 8 * c.w + 8 && py >= 0 && py < 8 * c.h + 8) {
                    const int cx = px / 8, cy = py / 8;
                    const int du = cx == 0 ? 0 : cx == c.w ? 16 : 8;
                    const int dv = cy == 0 ? 0 : cy == c.h ? 16 : 8;
                    const uint32_t texel = texels(15)[(dv + py % 8) * 512 + 24 * c.m + du + px % 8];
                    if (texel != 0x00FF00FF) want = (texel & 0xFEFEFEFEu) >> 1;
                }
                ASSERT_EQ(pixel(x, y), want) << "pixel (" << x << ", " << y << ")";
            }
    }
}

// Against the plain reference: the blur first, then every cell, over a busy frame; windows
// partly outside the frame and the clip rectangle included.
TEST_F(Window, MatchesTheCellByCellReference) {
    struct window_case {
        int32_t m, x, y, w, h;
        bool clipped;
    };
    const window_case cases[] = {{1, 8, 4, 3, 2, false},    {1, -50, -40, 20, 20, false}, {0, 40, 30, 9, 9, false},
                 {2, -3, -5, 9, 7, true},   {0, 60, -70, 1, 30, false},   {1, 4, 4, -3, 2, false}};
    std::vector<window_case> all(std::begin(cases), std::end(cases));
    for (int k = 0; k < 8; ++k) {  // every alignment of the cells to the frame's and clip's edges
        all.push_back({0, -40 - k, -30 - k, 12, 10, false});
        all.push_back({1, 20 + k, 14 + k, 10, 9, false});
        all.push_back({2, -7 - k, -9 - k, 10, 9, true});
        all.push_back({0, 22 + k, 16 + k, 8, 7, true});
    }
    for (const window_case& c : all) {
        SCOPED_TRACE(testing::Message() << "window at " << c.x << ", " << c.y);
        paint_skin(c.m);
        if (c.clipped) scn_setclip(5, 3, 50, 41);
        paint_frame();
        reference_window(c.m, c.x, c.y, c.w, c.h);
        const std::vector<uint32_t> want = snapshot();
        paint_frame();
        draw_window(c.m, c.x, c.y, c.w, c.h);
        EXPECT_EQ(snapshot(), want);
        scn_setclip(0, 0, frame_w, frame_h);
    }
}

// Cells outside the clip rectangle are not drawn one by one: a window of millions of cells
// costs what its visible part costs (this test would run for hours otherwise).
TEST_F(Window, HugeWindowDrawsItsVisiblePart) {
    paint_skin(0);
    paint_frame();
    const int32_t x = -32000, y = -100000000, w = 8000, h = 16000000;
    window_cell(x, y, 8 * w + 8, 8 * h + 8, 0, 0, shader_prewindow_routine());
    for (int32_t cy = y + 8 * ((-8 - y) / 8); cy < frame_h; cy += 8)
        for (int32_t cx = x + 8 * ((-8 - x) / 8); cx < frame_w; cx += 8)
            window_cell(cx, cy, 8, 8, 8, 8, nullptr);
    const std::vector<uint32_t> want = snapshot();
    paint_frame();
    draw_window(0, x, y, w, h);
    EXPECT_EQ(snapshot(), want);
}

TEST_F(Window, RefusesPositionsOutsideTheFixedPointRange) {
    const struct {
        int32_t x, y, w, h;
        const char* message;
    } cases[] = {
        {32760, 0, 0, 0, "draw_window: x must be in -32768..32759, got 32760"},
        {-32769, 0, 1, 1, "draw_window: x must be in -32768..32759, got -32769"},
        {0, 134217720, 1, 1, "draw_window: y must be in -134217728..134217719, got 134217720"},
        {0, 0, 4095, 1, "draw_window: w must be in -4096..4094, got 4095"},
        {0, 0, -4097, 1, "draw_window: w must be in -4096..4094, got -4097"},
        {-32768, 0, 8191, 1, "draw_window: w must be in 0..8190, got 8191"},
        {0, 0, 1, 16777215, "draw_window: h must be in -16777216..16777214, got 16777215"},
    };
    const std::vector<uint32_t> before = snapshot();
    for (const auto& c : cases) {
        const script_error e = error_of([&] { draw_window(0, c.x, c.y, c.w, c.h); });
        EXPECT_EQ(e.kind, error_kind::value_error);
        EXPECT_EQ(std::string(e.what()), c.message);
    }
    EXPECT_EQ(snapshot(), before);
    // The extremes are accepted.
    draw_window(0, 32759, 0, 0, 1);
    draw_window(0, -32768, -134217728, 8190, 33554430);
}

}  // namespace
}  // namespace draw2d_test
