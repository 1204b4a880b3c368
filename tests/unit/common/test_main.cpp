// test_main.cpp
// The main of the unit test programs that take options of their own (test_options.h):
// GoogleTest removes its flags from argv, and what is left must be ours.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/unit/common/test_options.h"

namespace plexo_test {

namespace {
test_options parsed;
}

const test_options& options() { return parsed; }

}  // namespace plexo_test

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        char* end = nullptr;
        if (a.rfind("--case=", 0) == 0) {
            const long n = std::strtol(a.c_str() + 7, &end, 10);
            if (end == a.c_str() + 7 || *end || n < 0 || n > 1000000000) {
                std::fprintf(stderr, "%s: --case takes a case number (0 or more)\n", argv[0]);
                return 2;
            }
            plexo_test::parsed.replay_case = int(n);
        } else if (a == "--update-golden") {
            plexo_test::parsed.update_golden = true;
        } else {
            std::fprintf(stderr, "%s: unknown option %s (ours: --case=N, --update-golden)\n", argv[0], argv[i]);
            return 2;
        }
    }
    return RUN_ALL_TESTS();
}
