// engine.h
// Start and stop of the rendering core, and the process-wide state that is not owned
// by a scene: profiling counters and the one pseudo-random generator.
#pragma once

#include <cstdint>

namespace plexo {

// In order: pool slots cleared, profiling counters zeroed, random generator seeded, the 32
// textures created, the rasteriser's tables and the vary block allocated.
void engine_start();
// Frees the textures and the engine's tables (the host releases the font atlases first).
void engine_stop();

constexpr int profile_counter_count = 31;
extern uint64_t profile_counters[profile_counter_count];

extern uint32_t random_seed;
void random_seed_from_clock();     // low 32 bits of the monotonic clock in nanoseconds
// The seeding at engine start and at module registration: PLEXO_SEED when it is given,
// otherwise the clock.
void random_seed_start();
uint32_t random_below(uint32_t m); // seed = seed * 134775813 + 1; high 32 bits of seed * m

}  // namespace plexo
