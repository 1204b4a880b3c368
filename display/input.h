// input.h
// The input event queue: a 256-slot ring of Windows-style messages filled by the window
// procedure and drained by getevents. Mouse positions of WM_MOUSEMOVE, WM_LBUTTONDOWN and
// WM_RBUTTONDOWN are scaled from the client area to frame pixels.
#pragma once

#include <cstdint>

#include "display/messages.h"

namespace plexo {

struct tevent {
    uint32_t message;
    uint32_t wparam;
    uint32_t lparam;
};

bool read_event(tevent& out);  // false when the queue is empty
void input_queue_reset();

constexpr int event_queue_slots = 256;  // holds at most 255 events: one slot stays free

// Records one message. For the three scaled mouse messages wparam and lparam become x and
// y in frame pixels, from the packed client position in lparam and the window's client
// size (0 on an axis where the client area is empty); other messages are kept as they are.
// When the queue is full the oldest event is dropped.
void input_hook(window_handle window, uint32_t message, uint32_t wparam, uint32_t lparam);
using input_hook_proc = void (*)(window_handle window, uint32_t message, uint32_t wparam,
                                 uint32_t lparam);

}  // namespace plexo
