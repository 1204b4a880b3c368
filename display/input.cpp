// input.cpp
// The 256-slot event ring. The indices are bytes, so their wrap-around is the byte
// arithmetic itself; the queue is empty when they are equal and full at 255 events.
#include "display/input.h"

#include "display/display.h"
#include "display/platform.h"

namespace plexo {

namespace {

tevent event_queue[event_queue_slots] = {};
uint8_t event_write = 0;  // the slot the next recorded event fills
uint8_t event_read = 0;   // the slot of the oldest unread event

// position * frame / client in 32-bit signed arithmetic (the product wraps as it does on
// the machine the scripts were written for); no division when the client axis is empty.
uint32_t scale_position(uint32_t position, int32_t frame, int32_t client) {
    if (client <= 0)
        return 0;
    const auto product = static_cast<int32_t>(position * static_cast<uint32_t>(frame));
    return static_cast<uint32_t>(product / client);
}

}  // namespace

void input_hook(window_handle window, uint32_t message, uint32_t wparam, uint32_t lparam) {
    tevent& slot = event_queue[event_write];
    slot.message = message;
    if (message == WM_MOUSEMOVE || message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN) {
        int32_t client_width = 0;
        int32_t client_height = 0;
        display_platform().client_size(window, client_width, client_height);
        slot.wparam = scale_position(lparam & 0xFFFF, display_width, client_width);
        slot.lparam = scale_position(lparam >> 16, display_height, client_height);
    } else {
        slot.wparam = wparam;
        slot.lparam = lparam;
    }
    ++event_write;
    if (event_write == event_read)
        ++event_read;  // the ring was full: the oldest event is lost
}

bool read_event(tevent& out) {
    if (event_read == event_write)
        return false;
    out = event_queue[event_read];
    ++event_read;
    return true;
}

void input_queue_reset() {
    event_write = 0;
    event_read = 0;
}

}  // namespace plexo
