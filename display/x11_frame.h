// x11_frame.h
// Window-manager detection for the SDL back end.
#pragma once

#include <SDL.h>

namespace plexo {

// True when a window manager has announced itself on the window's display (X11 only).
bool window_manager_running(SDL_Window* window);

}  // namespace plexo
