// input.h
// The input event queue: a 256-slot ring of Windows-style messages filled by the window
// procedure and drained by getevents. Mouse positions of WM_MOUSEMOVE, WM_LBUTTONDOWN and
// WM_RBUTTONDOWN are scaled from the client area to frame pixels.
#pragma once

#include <cstdint>

namespace plexo {

struct tevent {
    uint32_t message;
    uint32_t wparam;
    uint32_t lparam;
};

bool read_event(tevent& out);  // false when the queue is empty
void input_queue_reset();

}  // namespace plexo
