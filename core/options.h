// options.h
// The run-time options: environment variables read once, at first use, so that a run can be
// made reproducible without touching the script (the command line belongs to the script).
// Without any of them a run keeps the designed behaviour. This is the one place that reads
// PLEXO_* variables; every other file asks run_options().
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace plexo {

struct options {
    bool headless = false;                // PLEXO_HEADLESS=1: no window on a screen
    std::optional<uint64_t> frames;       // PLEXO_FRAMES=N: end with status 0 after frame N
    std::string capture_dir;              // PLEXO_CAPTURE=DIR: presented frames as PNG files
    uint32_t capture_every = 1;           // PLEXO_CAPTURE_EVERY=k
    std::optional<uint32_t> seed;         // PLEXO_SEED=n: rnd seeded with n
    std::string record_file;              // PLEXO_RECORD=FILE
    std::string replay_file;              // PLEXO_REPLAY=FILE
    std::optional<uint32_t> rate;         // PLEXO_RATE=N (1..1000 frames/s)
    bool quiet = false;                   // PLEXO_QUIET=1: no hint lines on standard error
    bool sound = false;                   // PLEXO_SOUND=1: sound_play / sound_stop play sounds
};

// The options of this process, read from the environment on the first call. A value that
// does not parse, or lies outside its range, is ignored with one line on standard error.
// Relative names (capture folder, record and replay files) are made absolute against the
// current directory of that first call: the program makes it before it changes directory.
const options& run_options();

// Reads the options through `lookup` (getenv; tests pass their own). Warnings go to `warn`.
options read_options(const char* (*lookup)(const char*), void (*warn)(const std::string&));

// Tests only: replaces the process's options (run_options() returns these afterwards).
void set_run_options_for_test(const options& o);

}  // namespace plexo
