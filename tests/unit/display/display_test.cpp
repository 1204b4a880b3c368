// The window logic on the in-memory back end: sizes, centring, zoom, the window
// procedure's message table, presentation, and failures of set-up.
#include <gtest/gtest.h>

#include <cstring>

#include "display_fixture.h"

namespace plexo {
namespace {

using Display = memory_display;

// Drives the window logic against memory_platform, whose public fields serve both as settings
// (screen size, frame, pixel format, switches that make a step fail) and as a record of what was
// done (window, locks, stretches, flips, sleeps). Settings have to be in place before the display
// is opened. Messages reach the window procedure either by a direct call or through mem.posted,
// which display_present pumps before it draws. Positions are compared as outer rectangles, since
// centring and zoom work on the window with its frame.
struct outer_rect {
    int32_t x, y, width, height;
    bool operator==(const outer_rect&) const = default;
};

// The back end keeps the client area, so the frame is added back: the left and top edges move the
// corner outwards, and both sides add to the size.
outer_rect outer_of(const memory_platform& m) {
    return {m.window.x - m.frame_left, m.window.y - m.frame_top,
            m.window.width + m.frame_left + m.frame_right,
            m.window.height + m.frame_top + m.frame_bottom};
}

// Lets a failed comparison print the rectangle in readable form.
std::ostream& operator<<(std::ostream& o, const outer_rect& r) {
    return o << "(" << r.x << ", " << r.y << ") " << r.width << "x" << r.height;
}

TEST_F(Display, ClientAreaIsTheFrameAndTheWindowIsCentred) {
    // The four sides differ, so a mix-up between them changes the result. The outer width is 3 +
    // 320 + 5 = 328 and the height 22 + 240 + 4 = 266; centred, that gives (1280 - 328) / 2 = 476
    // and (1024 - 266) / 2 = 379.
    mem.frame_left = 3, mem.frame_top = 22, mem.frame_right = 5, mem.frame_bottom = 4;
    ASSERT_TRUE(display_open("Title", 320, 240));
    EXPECT_TRUE(display_open_now());
    EXPECT_EQ(display_width, 320);
    EXPECT_EQ(display_height, 240);
    EXPECT_EQ(mem.window.title, "Title");
    EXPECT_TRUE(mem.window.shown);
    EXPECT_TRUE(mem.window.zoom_commands);
    EXPECT_FALSE(mem.window.popup);
    EXPECT_EQ(mem.window.width, 320);
    EXPECT_EQ(mem.window.height, 240);
    // outer 328 x 266 on 1280 x 1024
    EXPECT_EQ(outer_of(mem), (outer_rect{476, 379, 328, 266}));
    int32_t w = 0, h = 0;
    display_outer_size(w, h);
    EXPECT_EQ(w, 328);
    EXPECT_EQ(h, 266);
    EXPECT_EQ(mem.surface_width, 320);
    EXPECT_EQ(mem.surface_height, 240);
}

TEST_F(Display, CentringHalvesTheSignedDifference) {
    struct centring_case {
        int32_t screen_width, screen_height, width, height, x, y;
    };
    // For the last case 800 - 1001 is -201. Shifting right by one gives -101, where a division
    // would round towards zero and give -100.
    const centring_case cases[] = {
        {1280, 1024, 320, 240, 480, 392},
        {1280, 1024, 321, 241, 479, 391},      // odd differences round down
        {800, 600, 1000, 700, -100, -50},      // larger than the screen: negative
        {800, 600, 1001, 701, -101, -51},      // an arithmetic shift, not a division
    };
    for (const centring_case& c : cases) {
        mem.screen_width = c.screen_width;
        mem.screen_height = c.screen_height;
        ASSERT_TRUE(display_open("Plexo", c.width, c.height));
        EXPECT_EQ(mem.window.x, c.x) << c.width << " on " << c.screen_width;
        EXPECT_EQ(mem.window.y, c.y) << c.height << " on " << c.screen_height;
        // A display that is still open makes the next display_open fail, so each case closes its
        // own.
        display_close();
    }
}

TEST_F(Display, ZoomScalesTheOuterSizeMeasuredAtCreation) {
    // A frame of 653 x 493 in a window frame of 4 + 4 by 23 + 4: outer 661 x 520.
    mem.frame_left = 4, mem.frame_top = 23, mem.frame_right = 4, mem.frame_bottom = 4;
    open(653, 493);
    // The three commands scale 661 x 520 by a half, by one and a half and by one, dropping
    // fractions: 330 x 260, 991 x 780, 661 x 520. The order makes the base visible: if the second
    // step scaled the current 330, it would give 495. The window is centred again each time, such
    // as (1280 - 330) / 2 = 475.
    const struct {
        uint32_t command;
        outer_rect want;
    } steps[] = {
        {zoom_a_command, {475, 382, 330, 260}},
        {zoom_c_command, {144, 122, 991, 780}},
        {zoom_b_command, {309, 252, 661, 520}},
        {zoom_a_command, {475, 382, 330, 260}},  // always from the size at creation
    };
    for (const auto& step : steps) {
        display_window_proc(display_window(), WM_SYSCOMMAND, step.command, 0);
        EXPECT_EQ(outer_of(mem), step.want) << "command " << step.command;
    }
    // Only the window's own messages of the moves are recorded, not the commands.
    for (const tevent& e : drain_events())
        EXPECT_TRUE(e.message == WM_MOVE || e.message == WM_SIZE) << e.message;
}

TEST_F(Display, ZoomWithoutAFrameScalesTheClientArea) {
    open(320, 240);
    display_window_proc(display_window(), WM_SYSCOMMAND, zoom_c_command, 0);
    EXPECT_EQ(outer_of(mem), (outer_rect{400, 332, 480, 360}));
    display_window_proc(display_window(), WM_SYSCOMMAND, zoom_a_command, 0);
    EXPECT_EQ(outer_of(mem), (outer_rect{560, 452, 160, 120}));
}

TEST_F(Display, OtherSystemCommandsDoNothingAndAreNotRecorded) {
    open(320, 240);
    const outer_rect before = outer_of(mem);
    // The window must neither move nor queue anything for these, unlike the zoom commands, whose
    // moves leave messages behind.
    for (const uint32_t command : {0xF030u /* maximise */, 0xF010u /* move */, 1040u, 1008u}) {
        display_window_proc(display_window(), WM_SYSCOMMAND, command, 0);
        EXPECT_EQ(outer_of(mem), before) << command;
    }
    EXPECT_TRUE(drain_events().empty());
}

TEST_F(Display, CreationMessagesComeFirst) {
    ASSERT_TRUE(display_open("Plexo", 320, 240));
    const std::vector<tevent> events = drain_events();
    // Stops here if fewer than three came, because the lines below index the list. More may
    // follow, so the count is not fixed.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events[0].message, WM_CREATE);
    EXPECT_EQ(events[1].message, WM_SHOWWINDOW);
    EXPECT_EQ(events[2].message, WM_SIZE);
    EXPECT_EQ(events[2].lparam, make_lparam(320, 240));
}

TEST_F(Display, ActivationTogglesThePauseFlagWithoutRecording) {
    open(320, 240);
    // A wparam of 0 means that the application lost activation, and 1 that it has it again.
    display_window_proc(display_window(), WM_ACTIVATEAPP, 0, 0);
    EXPECT_TRUE(app_inactive);
    display_window_proc(display_window(), WM_ACTIVATEAPP, 1, 0);
    EXPECT_FALSE(app_inactive);
    EXPECT_TRUE(drain_events().empty());
}

TEST_F(Display, EveryOtherMessageIsRecorded) {
    open(320, 240);
    // The procedure is called directly, so nothing else adds to the queue and eight messages must
    // give exactly eight events.
    for (const uint32_t message : {WM_KEYDOWN, WM_KEYUP, WM_CHAR, WM_PAINT, WM_SETFOCUS,
                                   WM_MOVE, 0x0020u /* WM_SETCURSOR */, 0x0400u /* WM_USER */})
        display_window_proc(display_window(), message, 5, 6);
    EXPECT_EQ(drain_events().size(), 8u);
}

TEST_F(Display, CloseReleasesTheDisplayAndEndsTheProcess) {
    open(320, 240);
    // Posting it lets the close arrive in the middle of display_present, from its own pump.
    mem.posted.push_back({WM_CLOSE, 0, 0});
    const std::vector<uint32_t> frame(320 * 240, 0x123456);
    // The pump runs before the surface is locked, and the display is gone when it returns. The
    // call has to notice this and stop, which is why no lock is counted.
    EXPECT_FALSE(display_present(frame.data()));  // closed while pumping: nothing shown
    EXPECT_EQ(mem.process_ends, 1);
    EXPECT_FALSE(display_open_now());
    EXPECT_FALSE(mem.window.exists);
    EXPECT_EQ(mem.locks, 0);
    EXPECT_TRUE(drain_events().empty());  // WM_CLOSE is not input
}

TEST_F(Display, PresentConvertsEveryRowAtTheSurfacePitch) {
    // Red sits in the low byte here, so the converter that swaps red and blue is chosen and each
    // pixel on the surface differs from the frame in a predictable way.
    mem.format = {true, 32, 0x000000FF, 0x0000FF00, 0x00FF0000};
    open(5, 3);
    std::vector<uint32_t> frame(5 * 3);
    // Consecutive values make each pixel unique, so a row taken from the wrong place would be
    // noticed.
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = 0x00102030u + static_cast<uint32_t>(i);
    mem.posted.push_back({WM_KEYDOWN, 'Q', 0x00100001});
    ASSERT_TRUE(display_present(frame.data()));
    EXPECT_EQ(mem.locks, 1);
    EXPECT_EQ(mem.stretches, 1);
    EXPECT_EQ(mem.flips, 0);
    EXPECT_EQ(mem.sleeps, std::vector<int32_t>{0});
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 5; ++x) {
            uint32_t got = 0;
            // Rows lie surface_pitch bytes apart, which can be more than the 5 * 4 = 20 bytes that
            // the pixels need.
            std::memcpy(&got, mem.surface.data() + y * mem.surface_pitch + 4 * x, 4);
            const uint32_t p = frame[y * 5 + x];
            EXPECT_EQ(got, ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF));
        }
        for (int i = 20; i < mem.surface_pitch; ++i)  // the row's padding is not written
            EXPECT_EQ(mem.surface[y * mem.surface_pitch + i], 0xEE);
    }
    // The pump ran first: the key pressed before the frame is waiting.
    const std::vector<tevent> events = drain_events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].wparam, 'Q');
}

// Rows whose conversion is a copy go to the window straight where the back end can take
// them; any other conversion, a back end that cannot, and full screen use the surface.
TEST_F(Display, CopiedRowsGoStraightToTheWindowWhereTheBackEndTakesThem) {
    struct straight_case {
        const char* what;
        surface_format format;
        bool straight_works;
        bool fullscreen;
        bool straight;  // expected: the frame went straight, the surface untouched
    };
    const surface_format copy{true, 32, 0x00FF0000, 0x0000FF00, 0x000000FF};
    const surface_format swap{true, 32, 0x000000FF, 0x0000FF00, 0x00FF0000};
    const straight_case cases[] = {
        {"copied rows", copy, true, false, true},
        {"swapped rows", swap, true, false, false},
        {"a back end that cannot", copy, false, false, false},
        {"full screen", copy, true, true, false},
    };
    for (const straight_case& c : cases) {
        SCOPED_TRACE(c.what);
        // The display is closed before mem is replaced, while the back end still knows the window
        // it opened. Assigning a fresh platform then sets the counters and recorded frames back,
        // and the installed pointer stays valid because it is the same object.
        display_close();
        mem = memory_platform{};
        mem.format = c.format;
        mem.straight_works = c.straight_works;
        // Set before open, since the mode is taken when the display is created.
        display_fullscreen = c.fullscreen;
        open(5, 3);
        std::vector<uint32_t> frame(5 * 3);
        for (size_t i = 0; i < frame.size(); ++i)
            frame[i] = 0xAB102030u + static_cast<uint32_t>(i);  // the top byte is carried
        ASSERT_TRUE(display_present(frame.data()));
        EXPECT_EQ(mem.sleeps, std::vector<int32_t>{0});
        if (c.straight) {
            EXPECT_EQ(mem.straight, frame);
            EXPECT_EQ(mem.straight_width, 5);
            EXPECT_EQ(mem.straight_height, 3);
            EXPECT_EQ(mem.locks, 0);
            EXPECT_EQ(mem.stretches, 0);
        } else {
            EXPECT_TRUE(mem.straight.empty());
            EXPECT_EQ(mem.locks, 1);
            // In a window the surface is stretched and in full screen it is flipped; the sum
            // accepts either but not both.
            EXPECT_EQ(mem.stretches + mem.flips, 1);
        }
        display_fullscreen = false;
    }
}

TEST_F(Display, LockFailureDropsOnlyThatFrame) {
    open(4, 4);
    const std::vector<uint32_t> frame(16, 0xABCDEF);
    mem.lock_works = false;
    EXPECT_FALSE(display_present(frame.data()));
    EXPECT_EQ(mem.stretches, 0);
    // A dropped frame returns early, without the sleep that follows a frame that was shown.
    EXPECT_TRUE(mem.sleeps.empty());
    mem.lock_works = true;
    EXPECT_TRUE(display_present(frame.data()));
    EXPECT_EQ(mem.stretches, 1);
}

TEST_F(Display, SixteenBitSurfacesOpenButReceiveNothing) {
    // These masks have a converter, one that writes nothing, so opening succeeds and a frame
    // counts as presented while the surface keeps its 0xEE fill.
    mem.format = {true, 16, 0xF800, 0x07E0, 0x001F};
    open(4, 4);
    const std::vector<uint32_t> frame(16, 0xABCDEF);
    EXPECT_TRUE(display_present(frame.data()));
    EXPECT_EQ(mem.stretches, 1);
    for (const uint8_t b : mem.surface)
        ASSERT_EQ(b, 0xEE);
}

TEST_F(Display, FailedSetUpKeepsNothing) {
    struct failure_case {
        const char* what;
        void (*arrange)(memory_platform&);
        int32_t width, height;
    };
    // The failures come at different stages of set-up, so whatever was made before the failing
    // step has to be released again: with no surface, for instance, no window may remain. The
    // unknown format gives green and blue the same mask. The sizes are refused on both sides, at
    // zero, below it and one above display_max_side.
    const failure_case cases[] = {
        {"no video", [](memory_platform& m) { m.video_works = false; }, 320, 240},
        {"no window", [](memory_platform& m) { m.window_works = false; }, 320, 240},
        {"no surface", [](memory_platform& m) { m.surface_works = false; }, 320, 240},
        {"unknown format", [](memory_platform& m) { m.format = {true, 32, 0xFF, 0xFF00, 0xFF00}; },
         320, 240},
        {"8-bit palette", [](memory_platform& m) { m.format = {false, 8, 0, 0, 0}; }, 320, 240},
        {"zero width", [](memory_platform&) {}, 0, 240},
        {"negative height", [](memory_platform&) {}, 320, -1},
        {"too wide", [](memory_platform&) {}, display_max_side + 1, 240},
    };
    for (const failure_case& c : cases) {
        // A platform of its own keeps one arranged failure from leaking into the next case.
        memory_platform fresh;
        display_set_platform(&fresh);
        c.arrange(fresh);
        EXPECT_FALSE(display_open("Plexo", c.width, c.height)) << c.what;
        EXPECT_FALSE(display_open_now()) << c.what;
        EXPECT_FALSE(fresh.window.exists) << c.what;
        EXPECT_TRUE(fresh.surface.empty()) << c.what;
        // 16 pixels would be far too few for 320 x 240. That is enough here because a closed
        // display must return before it reads the frame.
        const std::vector<uint32_t> frame(16);
        EXPECT_FALSE(display_present(frame.data())) << c.what;
    }
    // The last local platform is gone when the loop ends, and TearDown calls display_close before
    // it takes the platform out, so a living one has to be installed again.
    display_set_platform(&mem);
}

TEST_F(Display, SecondOpenLeavesTheFirstDisplayAsItWas) {
    open(320, 240);
    const outer_rect before = outer_of(mem);
    // The refusal must come before the shared width, height or title are touched, since the first
    // display goes on using them.
    EXPECT_FALSE(display_open("Other", 640, 480));
    EXPECT_TRUE(display_open_now());
    EXPECT_EQ(display_width, 320);
    EXPECT_EQ(display_height, 240);
    EXPECT_EQ(mem.window.title, "Plexo");
    EXPECT_EQ(outer_of(mem), before);
    EXPECT_EQ(mem.surface_width, 320);
}

TEST_F(Display, FullScreenPresentsByFlippingAndPausesWhileInactive) {
    display_fullscreen = true;
    open(320, 240);
    EXPECT_TRUE(mem.window.popup);
    EXPECT_TRUE(mem.window.fullscreen);
    EXPECT_FALSE(mem.window.zoom_commands);
    const std::vector<uint32_t> frame(320 * 240, 0x00FF8040);
    EXPECT_TRUE(display_present(frame.data()));
    EXPECT_EQ(mem.flips, 1);
    EXPECT_EQ(mem.stretches, 0);
    // Zoom commands do not exist in full screen.
    display_window_proc(display_window(), WM_SYSCOMMAND, zoom_a_command, 0);
    EXPECT_EQ(mem.window.width, 320);

    // The pump handles this message first, so the very same call already sees the display as
    // inactive. It reports success, but neither locks nor flips, and sleeps 1 instead of 0.
    mem.posted.push_back({WM_ACTIVATEAPP, 0, 0});
    mem.sleeps.clear();
    EXPECT_TRUE(display_present(frame.data()));
    EXPECT_EQ(mem.flips, 1);
    EXPECT_EQ(mem.locks, 1);
    EXPECT_EQ(mem.sleeps, std::vector<int32_t>{1});
    // Activation is handled in the pump as well, so drawing starts again in this call and not one
    // frame later.
    mem.posted.push_back({WM_ACTIVATEAPP, 1, 0});
    EXPECT_TRUE(display_present(frame.data()));
    EXPECT_EQ(mem.flips, 2);

    display_close();
    EXPECT_FALSE(mem.window.exists);
}

TEST_F(Display, FullScreenModeFailureFailsSetUp) {
    display_fullscreen = true;
    mem.fullscreen_works = false;
    // The mode change is one more step of set-up that can fail, and it too may leave no window
    // behind.
    EXPECT_FALSE(display_open("Plexo", 320, 240));
    EXPECT_FALSE(mem.window.exists);
}

TEST_F(Display, InactiveWindowedDisplayKeepsPresenting) {
    open(4, 4);
    // Only full screen pauses while inactive: in a window the flag is set and the frame is still
    // stretched to the screen.
    display_window_proc(display_window(), WM_ACTIVATEAPP, 0, 0);
    const std::vector<uint32_t> frame(16, 1);
    EXPECT_TRUE(display_present(frame.data()));
    EXPECT_EQ(mem.stretches, 1);
}

}  // namespace
}  // namespace plexo
