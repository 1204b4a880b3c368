// display.h
// The output window and presentation: open a window whose client area is the frame size,
// present frames (pump messages, convert rows into the surface, stretch to the client
// area), close. Closing the window by the user flushes stdout/stderr and ends the process
// with status 0.
#pragma once

#include <cstdint>
#include <string>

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

}  // namespace plexo
