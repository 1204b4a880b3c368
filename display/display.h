// display.h
// The output window and presentation: open a window whose client area is the frame size,
// present frames (pump messages, convert rows into the surface, stretch to the client
// area), close. Closing the window by the user flushes stdout/stderr and ends the process
// with status 0.
#pragma once

#include <cstdint>
#include <string>

#include "display/input.h"
#include "display/messages.h"

namespace plexo {

extern int32_t display_width;
extern int32_t display_height;

void display_module_start();  // empty input queue, input_hook installed
void display_module_stop();   // releases what display_close left

// False on any failure, silently; also false while a display is already open (the first
// display stays as it was).
bool display_open(const std::string& title, int32_t width, int32_t height);
bool display_open_now();  // a display is open
// Pumps messages, converts and shows the frame (display_width x display_height pixels).
bool display_present(const uint32_t* pixels);
void display_close();

// The window procedure: zoom commands, activation, close; everything else is handed to
// the input hook (WM_ACTIVATEAPP, WM_SYSCOMMAND and WM_CLOSE are not).
intptr_t display_window_proc(window_handle window, uint32_t message, uint32_t wparam,
                             uint32_t lparam);
// Windowed presentation step: the frame surface stretched to the whole client area.
void display_blit();

extern bool app_inactive;                   // set by WM_ACTIVATEAPP with wParam FALSE
extern bool display_fullscreen;             // the PLEXO_FULLSCREEN build option
extern input_hook_proc display_input_hook;  // installed by display_module_start

// Largest frame side the window accepts: mouse positions travel as 16-bit halves.
constexpr int32_t display_max_side = 32767;

window_handle display_window();                           // 0 while closed
void display_outer_size(int32_t& width, int32_t& height);  // measured at creation

}  // namespace plexo
