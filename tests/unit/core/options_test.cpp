// Run-time options: what each PLEXO_* text gives, and that bad values are ignored with a
// warning instead of changing the run.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/hints.h"
#include "core/options.h"

namespace {

// Feeds plexo::read_options from a table instead of the real environment and collects its warnings
// in a list. Each call to read replaces the table and empties the list, so the checks that follow
// see the warnings of that call alone. The hint test works on process-wide run options and puts
// the defaults back at the end.
std::map<std::string, std::string> vars;
std::vector<std::string> warnings;
// An absent name gives null, which differs from a variable set to empty text. The pointer refers
// into vars and holds only until the next read.
const char* lookup(const char* name) {
    auto it = vars.find(name);
    return it == vars.end() ? nullptr : it->second.c_str();
}
void warn(const std::string& line) { warnings.push_back(line); }

plexo::options read(std::map<std::string, std::string> v) {
    vars = std::move(v);
    warnings.clear();
    return plexo::read_options(lookup, warn);
}

TEST(Options, NoneSetKeepsTheDesignedRun) {
    plexo::options o = read({});
    EXPECT_FALSE(o.headless);
    EXPECT_FALSE(o.frames);
    EXPECT_TRUE(o.capture_dir.empty());
    EXPECT_EQ(o.capture_every, 1u);
    EXPECT_FALSE(o.seed);
    EXPECT_FALSE(o.rate);
    EXPECT_FALSE(o.quiet);
    EXPECT_FALSE(o.sound);
    EXPECT_TRUE(warnings.empty());
}

TEST(Options, ValuesAreRead) {
    // The seed is the largest 32-bit value; one more is refused in the bad-number test.
    plexo::options o = read({{"PLEXO_HEADLESS", "1"}, {"PLEXO_FRAMES", "25"},
                             {"PLEXO_CAPTURE", "out/frames"}, {"PLEXO_CAPTURE_EVERY", "5"},
                             {"PLEXO_SEED", "4294967295"}, {"PLEXO_RECORD", "a.rec"},
                             {"PLEXO_REPLAY", "b.rec"}, {"PLEXO_RATE", "1000"},
                             {"PLEXO_QUIET", "1"}, {"PLEXO_SOUND", "1"}});
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(*o.frames, 25u);
    EXPECT_EQ(o.capture_dir, "out/frames");
    EXPECT_EQ(o.capture_every, 5u);
    EXPECT_EQ(*o.seed, 4294967295u);
    EXPECT_EQ(o.record_file, "a.rec");
    EXPECT_EQ(o.replay_file, "b.rec");
    EXPECT_EQ(*o.rate, 1000u);
    EXPECT_TRUE(o.quiet);
    EXPECT_TRUE(o.sound);
    EXPECT_TRUE(warnings.empty());
}

TEST(Options, BadNumbersAreIgnoredWithOneWarningEach) {
    // 1001 is one above the rate of 1000 accepted earlier. The others cover zero, a sign, trailing
    // text, a leading space and a number too large to hold.
    const char* bad[] = {"0", "1001", "-3", "12x", " 5", "99999999999999999999999"};
    for (const char* text : bad) {
        plexo::options o = read({{"PLEXO_RATE", text}});
        EXPECT_FALSE(o.rate) << text;
        // Stops the test here unless there is exactly one warning, since warnings[0] is read next.
        ASSERT_EQ(warnings.size(), 1u) << text;
        EXPECT_NE(warnings[0].find("PLEXO_RATE"), std::string::npos);
    }
    EXPECT_FALSE(read({{"PLEXO_SEED", "4294967296"}}).seed);
    EXPECT_FALSE(read({{"PLEXO_FRAMES", "0"}}).frames);
    // Flags are on only for "1".
    EXPECT_FALSE(read({{"PLEXO_HEADLESS", "yes"}, {"PLEXO_QUIET", "0"}}).headless);
}

TEST(Hints, EachKeyOnceAndNoneWhenQuiet) {
    plexo::options o;
    plexo::set_run_options_for_test(o);
    // Forgets keys used by earlier tests, so the first hint counts as new.
    plexo::reset_hints_for_test();
    EXPECT_TRUE(plexo::hint_once("missing:a.png", "a.png not found"));
    EXPECT_FALSE(plexo::hint_once("missing:a.png", "a.png not found"));
    EXPECT_TRUE(plexo::hint_once("missing:b.png", "b.png not found"));
    o.quiet = true;
    plexo::set_run_options_for_test(o);
    // The key is new, so false can only come from quiet.
    EXPECT_FALSE(plexo::hint_once("missing:c.png", "c.png not found"));
    plexo::set_run_options_for_test(plexo::options{});
}

}  // namespace
