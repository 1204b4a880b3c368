// engine_test.cpp
// Engine start and stop: the texture table, the vary block, counters and the generator.
#include <gtest/gtest.h>

#include "core/engine.h"
#include "core/pool.h"
#include "core/raster.h"
#include "core/texture.h"
#include "core/vary.h"

namespace {

// The tests drive the engine through its global state: engine_start fills vary and the texture
// table, and engine_stop must bring the pool back to no blocks in use. The generator test sets the
// seed itself and needs no started engine.
TEST(engine, start_builds_the_tables_and_stop_releases_every_block) {
    // A planted value shows that the start clears the counters.
    plexo::profile_counters[3] = 99;
    plexo::engine_start();
    EXPECT_EQ(plexo::profile_counters[3], 0u);
    ASSERT_NE(plexo::vary, nullptr);
    const plexo::pool_extent e = plexo::pool_block_extent(plexo::vary, PLEXO_VARY_SLOTS * 4);
    EXPECT_GE(e.before, 512);  // a generic block of 72 bytes
    EXPECT_GE(e.after, 497);
    for (int i = 0; i < plexo::texture_count; ++i) {
        const plexo::ttexture& t = plexo::texture_at(i);
        EXPECT_EQ(t.width, 512);
        EXPECT_EQ(t.height, 512);
        EXPECT_EQ(t.colour, 0xFFFFFFu);
        EXPECT_FALSE(t.masked);
        EXPECT_EQ(t.texels, nullptr);
        EXPECT_EQ(t.designation, plexo::texture_designation(i));
    }
    EXPECT_EQ(plexo::designation_resolve(PLEXO_DESIG_TEXTURE0 + 3).data, nullptr) << "no texels before the first load";
    plexo::engine_stop();
    EXPECT_EQ(plexo::vary, nullptr);
    EXPECT_EQ(plexo::pool_blocks_in_use(), 0u);
}

TEST(engine, start_and_stop_repeat_cleanly) {
    // Later rounds start from whatever the previous stop left.
    for (int i = 0; i < 3; ++i) {
        plexo::engine_start();
        plexo::engine_stop();
        EXPECT_EQ(plexo::pool_blocks_in_use(), 0u);
    }
}

TEST(engine, random_below_follows_the_linear_congruence) {
    plexo::random_seed = 12345;
    // seed := seed * 134775813 + 1 (mod 2^32); result := high half of seed * m.
    EXPECT_EQ(plexo::random_below(1000), 385u);  // seed 1655067934
    EXPECT_EQ(plexo::random_seed, 1655067934u);
    // A bound of 0 makes the product 0 whatever the seed.
    EXPECT_EQ(plexo::random_below(0), 0u);
}

}  // namespace
