// The input queue: ring capacity, order, overflow and mouse scaling.
#include <gtest/gtest.h>

#include "display_fixture.h"

namespace plexo {
namespace {

using InputQueue = memory_display;

void record_numbered(int n) {
    for (int i = 0; i < n; ++i)
        input_hook(0, WM_KEYUP, static_cast<uint32_t>(i), static_cast<uint32_t>(~i));
}

TEST_F(InputQueue, EmptyQueueYieldsNothing) {
    tevent e{99, 99, 99};
    EXPECT_FALSE(read_event(e));
    EXPECT_EQ(e.message, 99u);  // nothing taken
}

TEST_F(InputQueue, KeepsTheNewest255InOrder) {
    struct capacity_case {
        int recorded;
        int first_kept;
    };
    for (const capacity_case c : {capacity_case{1, 0}, {254, 0}, {255, 0}, {256, 1}, {300, 45},
                                  {1000, 745}}) {
        record_numbered(c.recorded);
        const std::vector<tevent> events = drain_events();
        ASSERT_EQ(events.size(), static_cast<size_t>(c.recorded - c.first_kept))
            << c.recorded << " recorded";
        for (size_t i = 0; i < events.size(); ++i) {
            const auto n = static_cast<uint32_t>(c.first_kept + static_cast<int>(i));
            ASSERT_EQ(events[i].message, WM_KEYUP);
            ASSERT_EQ(events[i].wparam, n);
            ASSERT_EQ(events[i].lparam, ~n);
        }
        EXPECT_TRUE(drain_events().empty());
    }
}

TEST_F(InputQueue, KeyPressIsRecordedUnchanged) {
    open(320, 240);
    display_window_proc(display_window(), WM_KEYDOWN, 'A', 0x001E0001);
    const std::vector<tevent> events = drain_events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].message, WM_KEYDOWN);
    EXPECT_EQ(events[0].wparam, 'A');
    EXPECT_EQ(events[0].lparam, 0x001E0001u);
}

struct mouse_case {
    int32_t client_width, client_height;  // the window's client area at the time
    uint32_t message;
    int32_t x, y;  // client position
    uint32_t want_x, want_y;
};

TEST_F(InputQueue, ScalesTheThreePositionMessagesToFramePixels) {
    open(320, 240);
    const mouse_case cases[] = {
        {320, 240, WM_MOUSEMOVE, 319, 239, 319, 239},
        {320, 240, WM_LBUTTONDOWN, 0, 0, 0, 0},
        {320, 240, WM_RBUTTONDOWN, 160, 120, 160, 120},
        // after Ctrl+3 without a window frame: 480 x 360
        {480, 360, WM_MOUSEMOVE, 479, 359, 319, 239},
        {480, 360, WM_LBUTTONDOWN, 240, 180, 160, 120},
        // after Ctrl+1: 160 x 120
        {160, 120, WM_MOUSEMOVE, 159, 119, 318, 238},
        // a framed window zoomed by its outer size: the client is not a multiple of the frame
        {641, 473, WM_MOUSEMOVE, 640, 472, 319, 239},
        // an empty client area scales to 0 on that axis instead of dividing by zero
        {0, 240, WM_MOUSEMOVE, 10, 100, 0, 100},
        {320, 0, WM_LBUTTONDOWN, 10, 100, 10, 0},
        {0, 0, WM_RBUTTONDOWN, 10, 100, 0, 0},
    };
    for (const mouse_case& c : cases) {
        mem.window.width = c.client_width;
        mem.window.height = c.client_height;
        display_window_proc(display_window(), c.message, MK_SHIFT, make_lparam(c.x, c.y));
        const std::vector<tevent> events = drain_events();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].message, c.message);
        EXPECT_EQ(events[0].wparam, c.want_x) << c.client_width << "x" << c.client_height;
        EXPECT_EQ(events[0].lparam, c.want_y) << c.client_width << "x" << c.client_height;
    }
}

TEST_F(InputQueue, OtherMouseMessagesKeepTheirRawFields) {
    open(320, 240);
    mem.window.width = 480;
    mem.window.height = 360;
    const uint32_t at = make_lparam(479, 359);
    for (const uint32_t message : {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONDOWN, WM_MBUTTONUP,
                                   WM_MOUSEWHEEL}) {
        display_window_proc(display_window(), message, MK_CONTROL, at);
        const std::vector<tevent> events = drain_events();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].wparam, MK_CONTROL);
        EXPECT_EQ(events[0].lparam, at);
    }
}

// A position packed from a negative client coordinate reads as a large unsigned half; with
// the largest frame side the product still fits 32 signed bits.
TEST_F(InputQueue, LargestPositionsScaleWithoutOverflow) {
    open(display_max_side, 8);
    mem.window.width = 3;
    mem.window.height = 7;
    display_window_proc(display_window(), WM_MOUSEMOVE, 0, make_lparam(-1, 65535));
    const std::vector<tevent> events = drain_events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].wparam, 65535u * 32767u / 3u);
    EXPECT_EQ(events[0].lparam, 65535u * 8u / 7u);
}

}  // namespace
}  // namespace plexo
