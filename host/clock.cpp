// clock.cpp
#include "host/clock.h"

#include <sched.h>
#include <time.h>

#include <cerrno>

namespace plexo {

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
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>((ms % 1000) * 1000000)};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

namespace {
// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
int64_t days_from_civil(int64_t y, int64_t m, int64_t d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}
constexpr int64_t days_1899_12_30_to_1970 = 25569;
}  // namespace

double day_count_seconds(int year, int month, int day, int hour, int minute, int second,
                         int millisecond) {
    const double date = static_cast<double>(days_from_civil(year, month, day) + days_1899_12_30_to_1970);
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
    return day_count_seconds(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                             local.tm_min, local.tm_sec, static_cast<int>(ts.tv_nsec / 1000000));
}

}  // namespace plexo
