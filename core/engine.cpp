// engine.cpp
// Start and stop of the rendering core, the profiling counters and the one pseudo-random
// generator.
#include "core/engine.h"

#include <cstring>
#include <ctime>

#include "core/options.h"
#include "core/pool.h"
#include "core/raster.h"
#include "core/texture.h"
#include "core/vary.h"

namespace plexo {

uint64_t profile_counters[profile_counter_count] = {};
uint32_t random_seed = 0;

void random_seed_from_clock() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // The seconds are widened to 64 bits before the multiplication, so the product keeps its low
    // bits exact.
    const uint64_t ns = uint64_t(ts.tv_sec) * 1000000000u + uint64_t(ts.tv_nsec);
    random_seed = static_cast<uint32_t>(ns);
}

void random_seed_start() {
    // This tests presence, not value, so a given seed of 0 is still used.
    if (const auto& seed = run_options().seed)
        random_seed = *seed;
    else
        random_seed_from_clock();
}

uint32_t random_below(uint32_t m) {
    random_seed = random_seed * 134775813u + 1u;
    // Scales the 32-bit state to 0..m-1 without a division: state 0x80000000 with m = 10 gives 5.
    // With m = 0 the result is 0, yet the state has still advanced.
    return static_cast<uint32_t>((uint64_t(random_seed) * m) >> 32);
}

void engine_start() {
    // Must come before vary is allocated from the pool below.
    pool_reset();
    std::memset(profile_counters, 0, sizeof profile_counters);
    random_seed_start();
    texture_table_create();
    raster_tables_create();
    pool_alloc(vary, PLEXO_VARY_SLOTS * 4);
}

void engine_stop() {
    texture_table_destroy();
    raster_tables_destroy();
    pool_free(vary);
    vary = nullptr;
}

}  // namespace plexo
