// platform.h
// What the display asks of the windowing system, stated the way Win32 offers it: one
// window whose procedure receives Windows messages, a frame surface in the window's pixel
// format that is written row by row, a stretched copy of it to the client area, a message
// pump, and the clipboard. Two back ends: SDL2 for play (platform_sdl.cpp) and an
// in-memory one for unit tests (platform_memory.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "display/messages.h"

namespace plexo {

// The window procedure; the back end calls it for every message of its window, from
// WM_CREATE on, synchronously during the calls below and inside pump_messages.
using window_proc = intptr_t (*)(window_handle window, uint32_t message, uint32_t wparam,
                                 uint32_t lparam);

// A surface's pixel format as DirectDraw's DDPIXELFORMAT would report it.
struct surface_format {
    bool rgb = false;    // a direct-colour format with colour masks
    uint32_t bits = 0;   // storage bits per pixel (32 for a padded 24-bit colour format)
    uint32_t red_mask = 0;
    uint32_t green_mask = 0;
    uint32_t blue_mask = 0;
};

class platform {
public:
    virtual ~platform() = default;

    // Video start; false when no display can be reached. Repeated calls are cheap.
    virtual bool video_start() = 0;
    virtual void video_stop() = 0;
    // Size of the primary screen in pixels.
    virtual void screen_size(int32_t& width, int32_t& height) = 0;

    // A hidden window whose client area is width x height with its top-left pixel at
    // (x, y); `popup` asks for a bare window for full-screen use. Returns 0 on failure.
    virtual window_handle create_window(const std::string& title, int32_t x, int32_t y,
                                        int32_t width, int32_t height, bool popup,
                                        window_proc proc) = 0;
    virtual void show_window(window_handle window) = 0;
    // From now on the zoom shortcuts reach the procedure as zoom commands.
    virtual void add_zoom_commands(window_handle window) = 0;
    virtual void destroy_window(window_handle window) = 0;
    // Sizes of the frame around the client area (0 where nothing draws a frame).
    virtual void frame_extents(window_handle window, int32_t& left, int32_t& top,
                               int32_t& right, int32_t& bottom) = 0;
    // Moves and sizes the whole window, frame included (SetWindowPos).
    virtual void set_outer_rect(window_handle window, int32_t x, int32_t y, int32_t width,
                                int32_t height) = 0;
    virtual void client_size(window_handle window, int32_t& width, int32_t& height) = 0;

    // Exclusive full-screen presentation at width x height, 32 bits per pixel.
    virtual bool enter_fullscreen(window_handle window, int32_t width, int32_t height) = 0;
    virtual void leave_fullscreen(window_handle window) = 0;

    // The frame surface, width x height in the window's pixel format.
    virtual bool create_surface(window_handle window, int32_t width, int32_t height,
                                surface_format& format) = 0;
    virtual void destroy_surface() = 0;
    virtual bool lock_surface(uint8_t*& pixels, int32_t& pitch) = 0;
    virtual void unlock_surface() = 0;
    // Windowed: the whole frame surface stretched to the whole client area.
    virtual void stretch_to_client(window_handle window) = 0;
    // Windowed, where the frame's pixels are already in the frame surface's format (its row
    // conversion is a copy): the width x height pixels stretched straight to the client
    // area, the frame surface left out. False where the back end cannot; the frame then
    // goes through the frame surface.
    virtual bool stretch_pixels_to_client(window_handle, const uint32_t*, int32_t, int32_t) {
        return false;
    }
    // Full screen: the frame surface becomes the visible picture.
    virtual void flip(window_handle window) = 0;

    // Translates every pending event of the window into messages for its procedure.
    virtual void pump_messages(window_handle window) = 0;
    virtual void sleep_ms(int32_t ms) = 0;  // 0 gives up the rest of the time slice
    // Flushes the standard streams and ends the process with status 0.
    virtual void end_process() = 0;

    // UTF-8 text; empty when there is no text or no clipboard.
    virtual void clipboard_put(const std::string& utf8) = 0;
    // The longest UTF-8 text clipboard_put can carry, in bytes; 0 when nothing is known.
    virtual size_t clipboard_limit() = 0;
    virtual std::string clipboard_get() = 0;
};

// The back end in use: SDL2 unless a test has put another in place.
platform& display_platform();
void display_set_platform(platform* p);  // null: back to SDL2
platform& sdl_platform();

}  // namespace plexo
