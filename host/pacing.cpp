// pacing.cpp
#include "host/pacing.h"

#include <cmath>
#include <utility>

namespace plexo {

frame_pacer::frame_pacer(clock_fn now_ms, sleep_fn sleep_ms)
    : now_ms_(std::move(now_ms)), sleep_ms_(std::move(sleep_ms)) {}

int64_t pacing_sleep_ms(double ms) {
    // nearbyint rounds in the current mode, which this program never changes from the
    // default: to nearest, ties to even.
    return static_cast<int64_t>(std::nearbyint(ms));
}

void frame_pacer::pace() {
    period_ = 1000.0 / rate_;
    if (!fixed_ && rate_ > 10.0) rate_ -= 1.0;  // this frame keeps the period of the rate before
    double wait = last_ + period_ - now_ms_();
    if (wait > 0) sleep_ms_(pacing_sleep_ms(wait));
    last_ = now_ms_();
}

}  // namespace plexo
