// platform_memory.cpp
// The in-memory back end.
#include "display/platform_memory.h"

namespace plexo {

void memory_platform::screen_size(int32_t& width, int32_t& height) {
    width = screen_width;
    height = screen_height;
}

window_handle memory_platform::create_window(const std::string& title, int32_t x, int32_t y,
                                             int32_t width, int32_t height, bool popup,
                                             window_proc proc) {
    // Only one window can exist at a time, since there is a single record and a single handle.
    if (!window_works || window.exists)
        return 0;
    // Starts from a fresh record, so flags of a destroyed window do not carry over; the surface
    // and the counters are kept.
    window = window_record{};
    window.exists = true;
    window.popup = popup;
    window.title = title;
    window.x = x, window.y = y, window.width = width, window.height = height;
    // Stored before the send, which does nothing without a procedure. WM_CREATE therefore runs
    // before the caller has received the handle.
    proc_ = proc;
    send(WM_CREATE, 0, 0);
    return handle;
}

void memory_platform::show_window(window_handle w) {
    if (!own(w))
        return;
    window.shown = true;
    send(WM_SHOWWINDOW, 1, 0);
    send(WM_SIZE, SIZE_RESTORED, make_lparam(window.width, window.height));
    send(WM_MOVE, 0, make_lparam(window.x, window.y));
}

void memory_platform::add_zoom_commands(window_handle w) {
    if (own(w))
        window.zoom_commands = true;
}

void memory_platform::destroy_window(window_handle w) {
    if (own(w)) {
        // The rest of the record stays readable after destruction, and no message is sent.
        window.exists = false;
        proc_ = nullptr;
    }
}

void memory_platform::frame_extents(window_handle w, int32_t& left, int32_t& top,
                                    int32_t& right, int32_t& bottom) {
    const bool framed = own(w) && !window.popup;
    left = framed ? frame_left : 0;
    top = framed ? frame_top : 0;
    right = framed ? frame_right : 0;
    bottom = framed ? frame_bottom : 0;
}

void memory_platform::set_outer_rect(window_handle w, int32_t x, int32_t y, int32_t width,
                                     int32_t height) {
    if (!own(w))
        return;
    // Converts the outer rectangle to the client one: with x 100, width 656 and side frames of 8,
    // the client starts at 108 and is 640 wide.
    window.x = x + frame_left;
    window.y = y + frame_top;
    window.width = width - frame_left - frame_right;
    window.height = height - frame_top - frame_bottom;
    // Sent after the record is updated, so a procedure that asks for client_size sees the new
    // size.
    send(WM_MOVE, 0, make_lparam(window.x, window.y));
    send(WM_SIZE, SIZE_RESTORED, make_lparam(window.width, window.height));
}

void memory_platform::client_size(window_handle w, int32_t& width, int32_t& height) {
    const bool known = own(w);
    // An outer rectangle smaller than its frame leaves a negative size in the record; it is
    // reported as 0, as is a window that is not ours.
    width = known && window.width > 0 ? window.width : 0;
    height = known && window.height > 0 ? window.height : 0;
}

bool memory_platform::enter_fullscreen(window_handle w, int32_t width, int32_t height) {
    if (!own(w) || !fullscreen_works)
        return false;
    window.fullscreen = true;
    // The client takes the full-screen size without a WM_SIZE, and leave_fullscreen does not bring
    // the old size back.
    window.width = width, window.height = height;
    return true;
}

void memory_platform::leave_fullscreen(window_handle w) {
    if (own(w))
        window.fullscreen = false;
}

bool memory_platform::create_surface(window_handle w, int32_t width, int32_t height,
                                     surface_format& out) {
    if (!own(w) || !surface_works)
        return false;
    surface_width = width;
    surface_height = height;
    // At 640 pixels of 32 bits a row is 640 * 4 + 8 = 2568 bytes, so a writer that ignores the
    // pitch puts its rows in the wrong place.
    surface_pitch = width * static_cast<int32_t>(format.bits / 8) + 8;  // padded rows
    // A pattern the converters must overwrite (or, for the empty ones, leave alone).
    surface.assign(static_cast<size_t>(surface_pitch) * height, 0xEE);
    out = format;
    return true;
}

void memory_platform::destroy_surface() {
    surface.clear();
    surface_width = surface_height = surface_pitch = 0;
}

bool memory_platform::lock_surface(uint8_t*& pixels, int32_t& pitch) {
    // An empty surface means none was created or it has been destroyed.
    if (!lock_works || surface.empty())
        return false;
    ++locks;
    pixels = surface.data();
    pitch = surface_pitch;
    return true;
}

// Nothing to release: the pointer from lock_surface stays valid until the surface is created again
// or destroyed.
void memory_platform::unlock_surface() {}

void memory_platform::stretch_to_client(window_handle w) {
    if (own(w))
        ++stretches;
}

bool memory_platform::stretch_pixels_to_client(window_handle w, const uint32_t* pixels,
                                               int32_t width, int32_t height) {
    if (!own(w) || !straight_works)
        return false;
    // Copied, so the record does not depend on the caller's buffer after the call.
    straight.assign(pixels, pixels + static_cast<size_t>(width) * height);
    straight_width = width;
    straight_height = height;
    return true;
}

void memory_platform::flip(window_handle w) {
    if (own(w))
        ++flips;
}

void memory_platform::pump_messages(window_handle w) {
    ++pumps;
    std::vector<win_message> batch;
    // Emptying posted first means a message posted by the procedure during delivery waits for the
    // next pump and cannot disturb this loop.
    batch.swap(posted);
    // Ownership is checked again for each message: if the procedure destroys the window, the rest
    // of the batch is dropped.
    for (const win_message& m : batch)
        if (own(w))
            send(m.message, m.wparam, m.lparam);
}

void memory_platform::send(uint32_t message, uint32_t wparam, uint32_t lparam) {
    if (proc_)
        proc_(handle, message, wparam, lparam);
}

}  // namespace plexo
