// clock.h
// The clocks of the frame loop: a monotonic millisecond clock and sleep for the pacing, and
// the local date and time that gettime reports.
#pragma once

#include <cstdint>

namespace plexo {

double monotonic_ms();
void sleep_ms(int64_t ms);  // 0 yields the time slice

// Seconds since 30 December 1899 00:00 for a local date and time: whole days plus the time
// of day as a fraction of a day, times 24, times 3600.
double day_count_seconds(int year, int month, int day, int hour, int minute, int second,
                         int millisecond);
// The current local date and time (the C library's time zone) to the millisecond.
double local_time_seconds();

}  // namespace plexo
