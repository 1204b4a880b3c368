// pacing_test.cpp
// flipbuffer's frame pacing over a driven clock: the periods as the rate falls from 15 to
// 10, the jump to 20 after input, no wait on the first frame, and the sleep's rounding.
#include <gtest/gtest.h>

#include <vector>

#include "host/pacing.h"

namespace {

// A monotonic clock far from 0 (like the system's) that moves only when told to.
struct driven_clock {
    double now = 5.0e6;
    std::vector<int64_t> sleeps;
    plexo::frame_pacer pacer() {
        return plexo::frame_pacer([this] { return now; },
                                  [this](int64_t ms) {
                                      sleeps.push_back(ms);
                                      now += static_cast<double>(ms);
                                  });
    }
};

TEST(Pacing, RateFallsFromFifteenToTen) {
    driven_clock clock;
    plexo::frame_pacer p = clock.pacer();
    const double periods[] = {66.67, 71.43, 76.92, 83.33, 90.91, 100, 100, 100};
    const int64_t sleeps[] = {71, 77, 83, 91, 100, 100, 100};  // after the first frame
    for (double expected : periods) {
        p.pace();
        EXPECT_NEAR(p.period(), expected, 0.005);
    }
    EXPECT_EQ(p.rate(), 10.0);
    ASSERT_EQ(clock.sleeps.size(), std::size(sleeps)) << "the first frame must not wait";
    for (size_t i = 0; i < std::size(sleeps); ++i) EXPECT_EQ(clock.sleeps[i], sleeps[i]) << i;
}

TEST(Pacing, InputRaisesTheRateToTwenty) {
    driven_clock clock;
    plexo::frame_pacer p = clock.pacer();
    for (int i = 0; i < 12; ++i) p.pace();
    p.input_seen();
    const double periods[] = {50, 52.63, 55.56, 58.82, 62.5, 66.67, 71.43, 76.92, 83.33, 90.91, 100};
    for (double expected : periods) {
        p.pace();
        EXPECT_NEAR(p.period(), expected, 0.005);
    }
    EXPECT_EQ(clock.sleeps[11], 50);
}

TEST(Pacing, WorkBetweenFramesShortensTheWait) {
    driven_clock clock;
    plexo::frame_pacer p = clock.pacer();
    for (int i = 0; i < 10; ++i) p.pace();  // settled at 100 ms
    clock.sleeps.clear();

    clock.now += 30;  // 30 ms of work
    p.pace();
    clock.now += 130;  // longer than the period: no wait at all
    p.pace();
    clock.now += 99.6;  // 0.4 ms left: rounds to a zero-length sleep (a yield)
    p.pace();
    ASSERT_EQ(clock.sleeps.size(), 2u);
    EXPECT_EQ(clock.sleeps[0], 70);
    EXPECT_EQ(clock.sleeps[1], 0);
}

TEST(Pacing, AFixedRateKeepsItsPeriodWhateverTheInput) {
    for (double rate : {1.0, 10.0, 60.0, 1000.0}) {
        driven_clock clock;
        plexo::frame_pacer p = clock.pacer();
        p.fix_rate(rate);
        for (int i = 0; i < 14; ++i) {
            if (i == 3 || i == 9) p.input_seen();
            p.pace();
            EXPECT_DOUBLE_EQ(p.period(), 1000.0 / rate) << rate << " frame " << i;
        }
        EXPECT_EQ(p.rate(), rate);
        ASSERT_EQ(clock.sleeps.size(), 13u) << rate;
        EXPECT_EQ(clock.sleeps.back(), plexo::pacing_sleep_ms(1000.0 / rate)) << rate;
    }
}

TEST(Pacing, SleepRoundsHalfToEven) {
    struct {
        double wait;
        int64_t ms;
    } cases[] = {{0.4, 0}, {0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {70.49, 70}, {70.51, 71}, {66.67, 67}};
    for (const auto& c : cases) EXPECT_EQ(plexo::pacing_sleep_ms(c.wait), c.ms) << c.wait;
}

}  // namespace
