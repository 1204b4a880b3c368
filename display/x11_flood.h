// x11_flood.h
// A flood of queued input cut down before SDL translates it (X11 only).
#pragma once

#include <SDL.h>

#include <cstddef>

namespace plexo {

// Reads every event waiting on the window's X connection and drops the oldest key, button
// and motion events beyond the newest few hundred (modifier keys are kept), when more than
// a few thousand wait. Returns the number of events dropped.
size_t x11_trim_input_flood(SDL_Window* window);

}  // namespace plexo
