// pacing.h
// The adaptive frame pacing of flipbuffer. The target rate starts at 15 frames per second,
// falls by one per frame to 10, and is raised to 20 by input; each frame waits until one
// period has passed since the previous frame finished waiting. A fixed rate (PLEXO_RATE)
// replaces the adaptive one: the same period every frame, whatever the input.
#pragma once

#include <cstdint>
#include <functional>

namespace plexo {

class frame_pacer {
public:
    using clock_fn = std::function<double()>;        // milliseconds; must never step back
    using sleep_fn = std::function<void(int64_t)>;   // milliseconds; 0 yields the time slice

    frame_pacer(clock_fn now_ms, sleep_fn sleep_ms);

    // One paced frame: period from the current rate, rate lowered, wait, new reference time.
    void pace();
    // A key press, mouse movement or left click was read.
    void input_seen() {
        if (!fixed_) rate_ = 20.0;
    }
    // From now on every frame's period is 1000 / frames_per_second ms.
    void fix_rate(double frames_per_second) {
        rate_ = frames_per_second;
        fixed_ = true;
    }

    double rate() const { return rate_; }
    double period() const { return period_; }  // of the last paced frame, ms
    double last() const { return last_; }

private:
    clock_fn now_ms_;
    sleep_fn sleep_ms_;
    double rate_ = 15.0;
    double period_ = 1000.0 / 15.0;
    bool fixed_ = false;
    double last_ = 0.0;  // a monotonic clock is far past 0, so the first frame never waits
};

// The sleep for a wait of `ms` milliseconds: rounded to the nearest integer, halves to even.
int64_t pacing_sleep_ms(double ms);

}  // namespace plexo
