// A display opened on the in-memory back end, with an empty input queue.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "display/display.h"
#include "display/input.h"
#include "display/platform_memory.h"

namespace plexo {

inline std::vector<tevent> drain_events() {
    std::vector<tevent> events;
    tevent e{};
    while (read_event(e))
        events.push_back(e);
    return events;
}

class memory_display : public ::testing::Test {
protected:
    memory_platform mem;
    bool built_fullscreen = display_fullscreen;  // the build's setting, restored afterwards

    void SetUp() override {
        display_set_platform(&mem);
        display_module_start();
        display_fullscreen = false;  // tests of the full-screen path switch it on
    }
    void TearDown() override {
        display_close();
        display_fullscreen = built_fullscreen;
        display_set_platform(nullptr);
        input_queue_reset();
    }
    // Opens a width x height display and empties the queue of its creation messages.
    void open(int32_t width, int32_t height) {
        ASSERT_TRUE(display_open("Plexo", width, height));
        drain_events();
    }
};

}  // namespace plexo
