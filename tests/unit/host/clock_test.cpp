// clock_test.cpp
// gettime's arithmetic: seconds since 30 December 1899, days and a fraction of a day.
#include <gtest/gtest.h>

#include "host/clock.h"

namespace {

TEST(Clock, DayCountSeconds) {
    struct {
        int y, mo, d, h, mi, s, ms;
        double seconds;
    } cases[] = {
        {1899, 12, 30, 0, 0, 0, 0, 0.0},
        {1899, 12, 31, 0, 0, 0, 0, 86400.0},
        {1900, 3, 1, 0, 0, 0, 0, 61 * 86400.0},        // 1900 is no leap year
        {2000, 1, 1, 12, 0, 0, 500, 3155889600.5},     // 36526.5 days plus half a second
        {2000, 3, 1, 0, 0, 0, 0, 36586 * 86400.0},     // 2000 is a leap year
        {2024, 12, 31, 23, 59, 59, 999, 45657 * 86400.0 + 86399.999},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(plexo::day_count_seconds(c.y, c.mo, c.d, c.h, c.mi, c.s, c.ms), c.seconds, 1e-6)
            << c.y << "-" << c.mo << "-" << c.d;
}

TEST(Clock, MonotonicClockDoesNotGoBack) {
    double a = plexo::monotonic_ms();
    plexo::sleep_ms(2);
    double b = plexo::monotonic_ms();
    EXPECT_GE(b - a, 2.0);
}

}  // namespace
