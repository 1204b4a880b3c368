// clock.cpp
#include "host/clock.h"

#include <sched.h>
#include <time.h>

#include <cerrno>
#include <chrono>

namespace plexo {

// The zero point is arbitrary, so only differences between two readings mean anything; setting the
// system's date does not make it jump.
double monotonic_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

void sleep_ms(int64_t ms) {
    if (ms <= 0) {
        sched_yield();
        return;
    }
    // Split because tv_nsec must stay below one second: 1500 ms becomes 1 s and 500000000 ns.
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>((ms % 1000) * 1000000)};
    // A signal ends the sleep early and leaves the remaining time in ts, so the next turn sleeps
    // only that.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

namespace {
// The day count starts at 30 December 1899.
constexpr std::chrono::sys_days day_zero{std::chrono::year{1899} / std::chrono::December / 30};
}  // namespace

// Noon on 31 December 1899 is day 1 plus 0.5, and 1.5 * 24 * 3600 gives 129600.
double day_count_seconds(int year, int month, int day, int hour, int minute, int second,
                         int millisecond) {
    const std::chrono::year_month_day ymd{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                          std::chrono::day{static_cast<unsigned>(day)}};
    const double date = static_cast<double>((std::chrono::sys_days{ymd} - day_zero).count());
    const double time = static_cast<double>(hour * 3600000 + minute * 60000 + second * 1000 + millisecond) /
                        86400000.0;
    return (date + time) * 24 * 3600;
}

double local_time_seconds() {
    static const bool zone_read = (tzset(), true);  // localtime_r need not read the zone itself
    (void)zone_read;
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    tm local{};
    time_t seconds = ts.tv_sec;
    localtime_r(&seconds, &local);
    // tm counts years from 1900 and months from 0; the nanoseconds are truncated to 0..999 ms.
    return day_count_seconds(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                             local.tm_min, local.tm_sec, static_cast<int>(ts.tv_nsec / 1000000));
}

}  // namespace plexo
