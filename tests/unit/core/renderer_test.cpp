// renderer_test.cpp
// trender: clip fields in float and fixed point, clear, the five frame buffers and their
// designations.
#include <gtest/gtest.h>

#include "core/pool.h"
#include "core/renderer.h"
#include "core/vary.h"
#include "image_writers.h"

namespace {

using plexo_test::engine_fixture;

// Checks a renderer from two sides: through its own pointers and clip fields, and through
// designation_resolve, which turns a buffer number into address, size and guards. A renderer holds
// five frame blocks, the current frame and four spares, and their designations go away with it.
// The clip exists as float fields and as fixed-point copies; writing the floats directly leaves
// the copies behind until clear recomputes them.
class renderer_test : public engine_fixture {};

// Compares all 32 bits, top byte included, and looks at the visible pixels only, not at the guard
// rows.
bool every_pixel(const plexo::trender& r, uint32_t v) {
    for (int i = 0; i < r.width * r.height; ++i)
        if (r.current[i] != v) return false;
    return true;
}

TEST_F(renderer_test, a_new_640_by_480_renderer) {
    plexo::trender r(640, 480);
    EXPECT_EQ(r.clip_left, 0.0f);
    EXPECT_EQ(r.clip_right, 640.0f);
    EXPECT_EQ(r.clip_bottom, 480.0f);
    EXPECT_EQ(r.clip_top, 0.0f);
    EXPECT_EQ(r.clip_left_fx, 0);
    // Horizontal limits carry 16 fraction bits: 640 * 65536 = 41943040.
    EXPECT_EQ(r.clip_right_fx, 41943040);
    // Vertical limits carry only 4 fraction bits: 480 * 16 = 7680.
    EXPECT_EQ(r.clip_bottom_fx, 7680);
    EXPECT_EQ(r.clip_top_fx, 0);
    EXPECT_TRUE(every_pixel(r, 0));
    for (int b = 0; b < 4; ++b) EXPECT_NE(r.copy_buffers[b], nullptr);
    for (int b = 4; b < 8; ++b) EXPECT_EQ(r.copy_buffers[b], nullptr);
    // Designations: current 1, spare b 2 + b, each a frame block with its guard rows.
    const plexo_buffer cur = plexo::designation_resolve(PLEXO_DESIG_CURRENT);
    EXPECT_EQ(cur.data, reinterpret_cast<uint8_t*>(r.current));
    EXPECT_EQ(cur.size, 640 * 480 * 4);
    EXPECT_EQ(cur.guard_before, 7680);
    EXPECT_GE(cur.guard_after, 7665);
    EXPECT_EQ(cur.width, 640);
    EXPECT_EQ(cur.height, 480);
    for (int b = 0; b < 4; ++b)
        EXPECT_EQ(plexo::designation_resolve(PLEXO_DESIG_SPARE0 + b).data, reinterpret_cast<uint8_t*>(r.copy_buffers[b]));
    for (int b = 4; b < 8; ++b) EXPECT_EQ(plexo::designation_resolve(PLEXO_DESIG_SPARE0 + b).data, nullptr);
}

TEST_F(renderer_test, clear_ignores_the_clip_keeps_the_top_byte_and_refreshes_the_fixed_point_clip) {
    plexo::trender r(64, 48);
    r.clip_left = 10;
    r.clip_right = 20;
    r.clip_top = 5;
    r.clip_bottom = 7;
    EXPECT_EQ(r.clip_right_fx, 64 << 16) << "the float fields alone change nothing";
    // The clip is only 10 by 2 pixels here, yet the whole frame is filled; the same call brings
    // the fixed-point fields up to date.
    r.clear(0x00FF0000);
    EXPECT_TRUE(every_pixel(r, 0x00FF0000));
    EXPECT_EQ(r.clip_left_fx, 10 << 16);
    EXPECT_EQ(r.clip_right_fx, 20 << 16);
    EXPECT_EQ(r.clip_top_fx, 5 << 4);
    EXPECT_EQ(r.clip_bottom_fx, 7 << 4);
    r.clear(0xFF123456);
    EXPECT_TRUE(every_pixel(r, 0xFF123456));
}

TEST_F(renderer_test, select_frame_names_the_current_buffer) {
    plexo::trender r(16, 16);
    // An arbitrary other value, so the check passes only if select_frame writes the slot.
    plexo::vary[PLEXO_VARY_PRESENT] = 77;
    r.select_frame();
    EXPECT_EQ(plexo::vary[PLEXO_VARY_PRESENT], uint32_t(PLEXO_DESIG_CURRENT));
}

TEST_F(renderer_test, set_size_again_and_destruction_release_every_buffer) {
    const size_t before = plexo::pool_blocks_in_use();
    {
        plexo::trender r(32, 16);
        EXPECT_EQ(plexo::pool_blocks_in_use(), before + 5);
        r.set_size(48, 20);
        // Still five: the old blocks are released when the new size is allocated.
        EXPECT_EQ(plexo::pool_blocks_in_use(), before + 5);
        EXPECT_EQ(r.clip_right_fx, 48 << 16);
        EXPECT_EQ(plexo::designation_resolve(PLEXO_DESIG_CURRENT).size, 48 * 20 * 4);
    }
    // The renderer was destroyed at the end of the inner scope.
    EXPECT_EQ(plexo::pool_blocks_in_use(), before);
    for (uint32_t n = PLEXO_DESIG_CURRENT; n < PLEXO_DESIG_SPARE0 + 4; ++n)
        EXPECT_EQ(plexo::designation_resolve(n).data, nullptr) << n;
}

TEST_F(renderer_test, odd_frame_sizes_are_cleared_exactly) {
    // Pixel counts that are not whole 64-byte runs; the guard rows stay zero.
    plexo::trender r(37, 5);
    // 37 * 5 pixels are 740 bytes, eleven runs of 64 and 36 bytes over. Four different byte values
    // also expose a fill that is shifted or in the wrong byte order.
    r.clear(0x01020304);
    EXPECT_TRUE(every_pixel(r, 0x01020304));
    const plexo_buffer b = plexo::designation_resolve(PLEXO_DESIG_CURRENT);
    // Walks outwards from the pixels: i = 1 is the first byte past the end here, and the last byte
    // before the start in the next loop.
    for (int64_t i = 1; i <= b.guard_after; ++i) ASSERT_EQ(b.data[b.size + i - 1], 0) << i;
    for (int64_t i = 1; i <= b.guard_before; ++i) ASSERT_EQ(b.data[-i], 0) << i;
}

}  // namespace
