// test_options.h
// Options of our own on a unit test program's command line, after GoogleTest's flags
// (test_main.cpp parses them; an unknown option ends the program with status 2):
//   --case=N          the differential suites replay case N verbosely and stop there
//   --update-golden   the golden frame tests rewrite their files instead of comparing
#pragma once

namespace plexo_test {

struct test_options {
    int replay_case = -1;       // -1: run every case
    bool update_golden = false;
};

const test_options& options();

}  // namespace plexo_test
