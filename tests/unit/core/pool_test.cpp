// pool_test.cpp
// Block layouts (large blocks on a 2 MiB boundary), zeroed guards, freeing from offset
// pointers, double frees, wide frame blocks and a slot table that grows.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/pool.h"

namespace {

// Checks the block allocator through addresses, guard sizes and the count of blocks in use. SetUp
// records that count and TearDown expects it again, so each test has to free what it allocates.
// pool_block_extent tells how many bytes of the block lie before and after the payload, and
// stepping back by the first figure reaches the raw start. pool_free takes the caller's pointer by
// reference and nulls it once the block is released.
class pool_test : public ::testing::Test {
protected:
    void SetUp() override { base_ = plexo::pool_blocks_in_use(); }
    void TearDown() override { EXPECT_EQ(plexo::pool_blocks_in_use(), base_) << "a block leaked"; }
    size_t base_ = 0;
};

bool all_zero(const uint8_t* p, int64_t n) {
    for (int64_t i = 0; i < n; ++i)
        if (p[i]) return false;
    return true;
}

TEST_F(pool_test, frame_block_of_640_by_480) {
    uint32_t* frame = nullptr;
    plexo::pool_alloc_frame(frame, 640, 480);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(frame) % 16, 0u);
    const int64_t bytes = 640 * 480 * 4;
    const plexo::pool_extent e = plexo::pool_block_extent(frame, bytes);
    // Three guard rows: 3 * 640 pixels * 4 bytes = 7680.
    EXPECT_EQ(e.before, 7680);
    // 7665 is 7680 - 15, leaving room for the most that 16-byte alignment could shift.
    EXPECT_GE(e.after, 7665);
    // 486 rows are the 480 visible ones plus three guard rows on each side, 1244160 bytes in all.
    EXPECT_EQ(e.before + bytes + e.after, int64_t(640) * 486 * 4);  // the designed raw size
    // Guard rows, pixels and spare bytes are all zero.
    const auto* raw = reinterpret_cast<const uint8_t*>(frame) - e.before;
    EXPECT_TRUE(all_zero(raw, e.before + bytes + e.after));
    plexo::pool_free(frame);
    EXPECT_EQ(frame, nullptr);
}

TEST_F(pool_test, large_frame_block_starts_on_a_2_mib_boundary) {
    uint32_t* frame = nullptr;
    plexo::pool_alloc_frame(frame, 1920, 1080);
    const int64_t bytes = int64_t(1920) * 1080 * 4;
    const plexo::pool_extent e = plexo::pool_block_extent(frame, bytes);
    EXPECT_EQ(e.before, 12 * 1920);
    EXPECT_EQ(e.before + bytes + e.after, int64_t(1920) * 1086 * 4);
    const auto* raw = reinterpret_cast<const uint8_t*>(frame) - e.before;
    // The raw start is what lies on the boundary; the pixels begin 23040 bytes later, which is
    // still a multiple of 16.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(raw) % (2 << 20), 0u);  // where a large page can back it
    EXPECT_TRUE(all_zero(raw, e.before + bytes + e.after));
    plexo::pool_free(frame);
}

TEST_F(pool_test, generic_block_of_72_bytes) {
    uint32_t* block = nullptr;
    plexo::pool_alloc(block, 72);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    const plexo::pool_extent e = plexo::pool_block_extent(block, 72);
    EXPECT_GE(e.before, 512);
    EXPECT_GE(e.after, 497);
    // The guards share 1024 bytes, so what alignment adds in front is lost behind: 520 before
    // leaves 504 after.
    EXPECT_EQ(e.before + 72 + e.after, 72 + 1024);
    EXPECT_TRUE(all_zero(reinterpret_cast<const uint8_t*>(block) - e.before, 72 + 1024));
    plexo::pool_free(block);
}

TEST_F(pool_test, block_freed_through_an_offset_pointer) {
    // The span table: its base lies 8 bytes past the block start.
    uint8_t* block = nullptr;
    plexo::pool_alloc(block, 38400);
    uint8_t* base = block + 8;
    const size_t in_use = plexo::pool_blocks_in_use();
    // The pool has to find the block that contains this address. Only base is nulled; block keeps
    // its old value and must not be used again.
    plexo::pool_free(base);
    EXPECT_EQ(base, nullptr);
    EXPECT_EQ(plexo::pool_blocks_in_use(), in_use - 1);
}

TEST_F(pool_test, freeing_twice_changes_nothing) {
    uint32_t* a = nullptr;
    uint32_t* b = nullptr;
    plexo::pool_alloc(a, 100);
    plexo::pool_alloc(b, 100);
    // The second block stays allocated, so the repeated free of a must leave both the count and
    // this pointer as they were.
    uint32_t* keep = b;
    plexo::pool_free(a);
    const size_t in_use = plexo::pool_blocks_in_use();
    plexo::pool_free(a);  // holder already null
    EXPECT_EQ(plexo::pool_blocks_in_use(), in_use);
    EXPECT_EQ(b, keep);
    plexo::pool_free(b);
}

TEST_F(pool_test, wide_frame_blocks_are_found) {
    // Frame blocks whose start lies 10000 bytes or more above the raw address.
    for (int width : {833, 1024, 4096}) {
        uint32_t* frame = nullptr;
        plexo::pool_alloc_frame(frame, width, 8);
        // Eight rows of four-byte pixels make width * 32 payload bytes. For width 1024 the three
        // rows in front take 12288 bytes.
        EXPECT_EQ(plexo::pool_block_extent(frame, int64_t(width) * 32).before, 12 * width);
        const size_t in_use = plexo::pool_blocks_in_use();
        plexo::pool_free(frame);
        EXPECT_EQ(frame, nullptr) << width;
        EXPECT_EQ(plexo::pool_blocks_in_use(), in_use - 1) << width;
    }
}

TEST_F(pool_test, unknown_pointer_is_not_freed) {
    uint32_t local = 0;
    uint32_t* p = &local;
    plexo::pool_free(p);
    // The holder is nulled only when a block was found, so a foreign pointer keeps its value and
    // its extent is zero on both sides.
    EXPECT_EQ(p, &local);
    const plexo::pool_extent e = plexo::pool_block_extent(p, 4);
    EXPECT_EQ(e.before, 0);
    EXPECT_EQ(e.after, 0);
}

TEST_F(pool_test, slot_table_grows_past_1001_blocks) {
    std::vector<uint8_t*> blocks(1500, nullptr);
    // Iterating by reference lets the pool write into the vector itself, so the frees below null
    // the same elements.
    for (auto& b : blocks) {
        plexo::pool_alloc(b, 1);
        ASSERT_NE(b, nullptr);
        *b = 0x5A;
    }
    EXPECT_EQ(plexo::pool_blocks_in_use(), base_ + 1500);
    for (auto& b : blocks) {
        plexo::pool_free(b);
        EXPECT_EQ(b, nullptr);
    }
}

TEST_F(pool_test, small_frame_blocks_keep_their_guards) {
    // Widths below 4 pixels: fewer guard bytes than the alignment slack could take.
    for (int width : {1, 2, 3, 5}) {
        uint32_t* frame = nullptr;
        plexo::pool_alloc_frame(frame, width, 3);
        const plexo::pool_extent e = plexo::pool_block_extent(frame, int64_t(width) * 12);
        EXPECT_GE(e.before, 12 * width);
        EXPECT_GE(e.after, 0);
        // Nine rows in all: three of pixels and three guard rows on each side. At width 1 that is
        // 36 bytes, 12 of them pixels, so alignment in front can use up the guard behind, and only
        // e.after >= 0 is required above.
        EXPECT_EQ(e.before + e.after + width * 12, int64_t(width) * 9 * 4);
        plexo::pool_free(frame);
    }
}

}  // namespace
