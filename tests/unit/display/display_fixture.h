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

    void SetUp() override {
        display_set_platform(&mem);
        display_module_start();
    }
    void TearDown() override {
        display_close();
        display_fullscreen = false;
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
