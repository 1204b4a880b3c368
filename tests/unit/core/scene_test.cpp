// scene_test.cpp
// tscene and the scene methods: reset, backgrounds, clear, clip, copy_buffer, the vary
// slots they write and the errors they raise.
#include <gtest/gtest.h>

#include "core/error.h"
#include "core/pool.h"
#include "core/scene.h"
#include "core/vary.h"
#include "image_writers.h"

namespace {

using plexo_test::engine_fixture;

// Runs the scene functions on the single global scene and reads the outcome from pixel buffers,
// clip fields, vary slots and the pool's block count. The tests fill buffers with paint, take
// copies with frame and compare these after the call, so an unwanted write shows as well as a
// missing one. Apart from scn_resetframe, the methods tested without a scene raise an error, so
// scene_create has to come first; raised catches such errors and returns their text for an exact
// comparison.
class scene_test : public engine_fixture {
protected:
    // Looks the renderer up on every call because scene_create replaces it; a scene must exist.
    plexo::trender& r() { return *plexo::the_scene->renderer; }
    // The multiplier is odd, so the products stay distinct modulo 2^32 and no two pixels of a
    // buffer match. Buffers painted with different seeds differ at every position.
    void paint(uint32_t* buffer, uint32_t seed) {
        for (int i = 0; i < r().width * r().height; ++i) buffer[i] = seed + uint32_t(i) * 2654435761u;
    }
    // Returns a copy, so later drawing doesn't alter the snapshot.
    std::vector<uint32_t> frame(const uint32_t* buffer) {
        return std::vector<uint32_t>(buffer, buffer + size_t(r().width) * r().height);
    }
};

// Encodes the position in the colour: (3, 2) gives 0x3002. Coordinates below 4096 stay apart, and
// the top byte remains zero, as an RGB file has no alpha to carry it.
uint32_t bg_pixel(int x, int y) { return uint32_t(x) << 12 | uint32_t(y); }

// A wrong kind is recorded as a failure but the text is still returned. Other exception types pass
// through to gtest, and when nothing is raised the result is an empty string plus a failure.
template <class F> std::string raised(plexo::error_kind kind, F f) {
    try {
        f();
    } catch (const plexo::script_error& e) {
        EXPECT_EQ(e.kind, kind) << e.what();
        return e.what();
    }
    ADD_FAILURE() << "nothing raised";
    return {};
}

TEST_F(scene_test, creation_writes_the_buffer_slots_as_designations) {
    // Fills the slots with a value that creation doesn't use, so each slot it writes can be told
    // from an untouched one.
    for (int s = 0; s < PLEXO_VARY_SLOTS; ++s) plexo::vary[s] = 0xEEEEEEEE;
    plexo::scene_create(640, 480);
    EXPECT_EQ(plexo::the_scene->width, 640);
    EXPECT_EQ(plexo::the_scene->height, 480);
    EXPECT_EQ(plexo::the_scene->background, nullptr);
    EXPECT_EQ(plexo::vary[PLEXO_VARY_TARGET], uint32_t(PLEXO_DESIG_CURRENT));
    EXPECT_EQ(plexo::vary[PLEXO_VARY_SAVEDFRAME], uint32_t(PLEXO_DESIG_CURRENT));
    EXPECT_EQ(plexo::vary[PLEXO_VARY_PRESENT], uint32_t(PLEXO_DESIG_CURRENT));
    EXPECT_EQ(plexo::vary[PLEXO_VARY_STRIDE], 640u);
    EXPECT_EQ(plexo::designation_resolve(plexo::vary[PLEXO_VARY_TARGET]).data, reinterpret_cast<uint8_t*>(r().current));
    EXPECT_EQ(plexo::vary[0], 0xEEEEEEEEu) << "no other slot is written";
}

TEST_F(scene_test, reset_without_a_background_changes_no_pixel) {
    plexo::scene_create(64, 48);
    paint(r().current, 5);
    const auto before = frame(r().current);
    for (int clear : {0, 1}) {
        // Zeroed so that the writes by scn_reset are visible: target and stride are set in both
        // rounds, present only when clear is 1.
        plexo::vary[PLEXO_VARY_TARGET] = plexo::vary[PLEXO_VARY_STRIDE] = plexo::vary[PLEXO_VARY_PRESENT] = 0;
        plexo::scn_reset(clear);
        EXPECT_EQ(frame(r().current), before) << clear;
        EXPECT_EQ(plexo::vary[PLEXO_VARY_TARGET], uint32_t(PLEXO_DESIG_CURRENT));
        EXPECT_EQ(plexo::vary[PLEXO_VARY_STRIDE], 64u);
        EXPECT_EQ(plexo::vary[PLEXO_VARY_PRESENT], clear ? uint32_t(PLEXO_DESIG_CURRENT) : 0u);
    }
}

TEST_F(scene_test, a_larger_background_is_cut_and_a_smaller_one_fills_the_corner) {
    plexo::scene_create(640, 480);
    plexo_test::write_png_rgb("big.png", 1024, 768, bg_pixel);
    // Bit 0x00800000 and the swapped coordinates set this picture apart; the visible part of the
    // big one reaches only 0x0027F1DF.
    plexo_test::write_png_rgb("small.png", 320, 200, [](int x, int y) { return 0x00800000u | bg_pixel(y, x); });
    paint(r().current, 9);
    const auto painted = frame(r().current);
    plexo::scn_background("big.png");
    EXPECT_EQ(frame(r().current), painted) << "shown only at the next scn_reset(1)";
    plexo::scn_reset(0);
    EXPECT_EQ(frame(r().current), painted);
    plexo::scn_reset(1);
    // The picture is cut, not scaled: pixel (x, y) of the frame is pixel (x, y) of the file.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x) ASSERT_EQ(r().current[y * 640 + x], bg_pixel(x, y)) << x << "," << y;
    const plexo_buffer b = plexo::designation_resolve(PLEXO_DESIG_BACKGROUND);
    EXPECT_EQ(b.data, reinterpret_cast<uint8_t*>(plexo::the_scene->background->texels));
    // The background block has the size of the frame, not that of the 1024 by 768 file.
    EXPECT_EQ(b.size, 640 * 480 * 4);
    EXPECT_EQ(b.width, 640);

    plexo::scn_background("small.png");  // the rest keeps what the background block held
    plexo::scn_reset(1);
    // Pixel (400, 100) lies outside the 320 by 200 corner and still shows the big picture.
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            ASSERT_EQ(r().current[y * 640 + x], (x < 320 && y < 200) ? 0x00800000u | bg_pixel(y, x) : bg_pixel(x, y));
}

TEST_F(scene_test, a_first_background_that_is_missing_shows_a_cleared_block) {
    plexo::scene_create(32, 16);
    paint(r().current, 1);
    // A missing file raises nothing; a zeroed block is created, and the reset then copies it over
    // the painted frame.
    plexo::scn_background("nothing.png");
    ASSERT_NE(plexo::the_scene->background, nullptr);
    plexo::scn_reset(1);
    EXPECT_EQ(frame(r().current), std::vector<uint32_t>(32 * 16, 0));
}

// A refused first background leaves no background: scn_reset(1) still changes no pixel.
TEST_F(scene_test, a_refused_first_background_leaves_none) {
    plexo::scene_create(8, 6);
    plexo::scn_clear(0x00123456);
    // This file exists but can't be decoded, which raises an error, unlike a missing file.
    plexo_test::write_file("broken.bmp", "BM broken");
    EXPECT_THROW(plexo::scn_background("broken.bmp"), plexo::script_error);
    EXPECT_EQ(plexo::the_scene->background, nullptr);
    EXPECT_EQ(plexo::designation_resolve(PLEXO_DESIG_BACKGROUND).data, nullptr);
    plexo::scn_reset(1);
    for (int i = 0; i < 8 * 6; ++i) ASSERT_EQ(plexo::the_scene->renderer->current[i], 0x00123456u);
    // The explicit length 6 keeps the zero byte at the end of the name, and such a name is
    // refused.
    EXPECT_THROW(plexo::scn_background(std::string("a.bmp\0", 6)), plexo::script_error);
}

TEST_F(scene_test, clear_fills_every_pixel_regardless_of_the_clip) {
    plexo::scene_create(64, 48);
    plexo::scn_setclip(10, 10, 20, 20);
    plexo::scn_clear(0x000000FF);
    EXPECT_EQ(frame(r().current), std::vector<uint32_t>(64 * 48, 0xFF));
    // The cast passes the same 32 bits as a signed value; the frame must hold them unchanged, top
    // byte included.
    plexo::scn_clear(int32_t(0xFF123456));
    EXPECT_EQ(frame(r().current), std::vector<uint32_t>(64 * 48, 0xFF123456));
}

TEST_F(scene_test, setclip_is_clamped_to_the_frame) {
    plexo::scene_create(640, 480);
    // Each coordinate is clamped by itself, x to 0..640 and y to 0..480. Corners are not put in
    // order: the third case keeps left 300 and right 200.
    struct {
        int x1, y1, x2, y2;
        float left, top, right, bottom;
    } cases[] = {
        {-10, -10, 10000, 10000, 0, 0, 640, 480},
        {100, 50, 100, 200, 100, 50, 100, 200},  // zero width: nothing is drawn
        {300, 400, 200, 100, 300, 400, 200, 100},
        {-2000000000, 2000000000, 2000000000, -2000000000, 0, 480, 640, 0},
    };
    for (auto& c : cases) {
        plexo::scn_setclip(c.x1, c.y1, c.x2, c.y2);
        EXPECT_EQ(r().clip_left, c.left);
        EXPECT_EQ(r().clip_top, c.top);
        EXPECT_EQ(r().clip_right, c.right);
        EXPECT_EQ(r().clip_bottom, c.bottom);
        // Unlike writing the float fields directly, scn_setclip updates the fixed-point copies at
        // once.
        EXPECT_EQ(r().clip_left_fx, int32_t(c.left) << 16);
        EXPECT_EQ(r().clip_right_fx, int32_t(c.right) << 16);
        EXPECT_EQ(r().clip_top_fx, int32_t(c.top) << 4);
        EXPECT_EQ(r().clip_bottom_fx, int32_t(c.bottom) << 4);
    }
}

TEST_F(scene_test, copy_buffer_fills_a_spare_buffer_and_names_it_in_slot_5) {
    plexo::scene_create(64, 48);
    // A different seed for each spare, so a copy into the wrong buffer would be noticed.
    for (int b = 0; b < 4; ++b) paint(r().copy_buffers[b], 100 + b);
    std::vector<std::vector<uint32_t>> spares;
    for (int b = 0; b < 4; ++b) spares.push_back(frame(r().copy_buffers[b]));
    paint(r().current, 7);
    plexo::copy_buffer(2);
    // Spare b has designation 2 + b, so buffer 2 is named by 4.
    EXPECT_EQ(plexo::vary[PLEXO_VARY_SAVEDFRAME], 4u);
    EXPECT_EQ(plexo::designation_resolve(4).data, reinterpret_cast<uint8_t*>(r().copy_buffers[2]));
    EXPECT_EQ(frame(r().copy_buffers[2]), frame(r().current));
    for (int b : {0, 1, 3}) EXPECT_EQ(frame(r().copy_buffers[b]), spares[b]);

    const auto now = frame(r().copy_buffers[2]);
    paint(r().current, 8);
    plexo::copy_buffer(5);  // an empty slot: named (designating nothing), nothing copied
    // The slot is written although buffer 5 is empty: 2 + 5 = 7, which resolves to null.
    EXPECT_EQ(plexo::vary[PLEXO_VARY_SAVEDFRAME], 7u);
    EXPECT_EQ(plexo::designation_resolve(7).data, nullptr);
    EXPECT_EQ(frame(r().copy_buffers[2]), now);

    for (int b : {-1, 8, 1000}) {
        // -1 and 8 lie just outside the range. The error comes before the slot is written, so it
        // still holds 7 from the call above.
        EXPECT_EQ(raised(plexo::error_kind::value_error, [&] { plexo::copy_buffer(b); }),
                  "copy_buffer: b must be in 0..7, got " + std::to_string(b));
        EXPECT_EQ(plexo::vary[PLEXO_VARY_SAVEDFRAME], 7u);
    }
}

TEST_F(scene_test, methods_before_the_scene_raise_runtime_error_first) {
    // Each method name is paired with its call because the expected message starts with that name.
    // The test relies on no scene existing when it begins.
    const std::pair<const char*, std::function<void()>> calls[] = {
        {"scn_reset", [] { plexo::scn_reset(1); }},
        {"scn_background", [] { plexo::scn_background("x.png"); }},
        {"scn_clear", [] { plexo::scn_clear(0); }},
        {"scn_setclip", [] { plexo::scn_setclip(0, 0, 1, 1); }},
        {"copy_buffer", [] { plexo::copy_buffer(99); }},  // before the range check
    };
    for (const auto& [method, call] : calls)
        EXPECT_EQ(raised(plexo::error_kind::runtime_error, call),
                  std::string(method) + ": no scene yet; call init_plexo first");
    // A non-zero start makes the reset visible.
    plexo::frame_counter = 12;
    plexo::scn_resetframe();  // needs no scene
    EXPECT_EQ(plexo::frame_counter, 0);
}

TEST_F(scene_test, destroying_the_scene_releases_renderer_and_background) {
    const size_t before = plexo::pool_blocks_in_use();
    plexo::scene_create(32, 16);
    plexo::scn_background("missing.bmp");
    // Five frame blocks of the renderer and one for the background, which is allocated even though
    // the file is missing.
    EXPECT_EQ(plexo::pool_blocks_in_use(), before + 6);
    plexo::scene_create(48, 16);  // replaces the scene
    // All six old blocks are gone and the new renderer has its five; the background isn't carried
    // over to the new scene.
    EXPECT_EQ(plexo::pool_blocks_in_use(), before + 5);
    EXPECT_EQ(plexo::designation_resolve(PLEXO_DESIG_BACKGROUND).data, nullptr);
    plexo::scene_destroy();
    EXPECT_EQ(plexo::the_scene, nullptr);
    EXPECT_EQ(plexo::pool_blocks_in_use(), before);
    EXPECT_EQ(plexo::designation_resolve(PLEXO_DESIG_CURRENT).data, nullptr);
}

}  // namespace
