// x11_errors.h
// X protocol errors for the SDL back end: what Xlib's default handler (print, exit status 1)
// would do instead, and the size limit of one X request as it bounds the clipboard text.
#pragma once

#include <SDL.h>

#include <cstddef>

namespace plexo {

// Installs the handler; call after each start of SDL's video (which installs its own).
void x11_errors_install();
// The window whose loss (BadWindow or BadDrawable naming it) counts as its close; null for
// none. Watching a window clears the lost mark.
void x11_errors_watch(SDL_Window* window);
// True once another client destroyed the watched window.
bool x11_window_lost();
// Bytes of text one property change can carry on the X display of `window` (or, for null,
// on the display SDL reaches); 0 when video does not run on X.
size_t x11_property_limit(SDL_Window* window);

}  // namespace plexo
