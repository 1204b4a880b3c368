// x11_images.h
// The client area as two shared-memory images of the X server (MIT-SHM), put without
// waiting: the server copies one image into the window while the program draws the next
// frame and stretches it into the other. SDL's window surface waits for every copy to end
// (a round trip per frame); on a large window that copy is as long as the stretch itself.
// Where the extension, a local server or a 32-bit visual is missing, nothing here is used
// and the back end keeps SDL's window surface.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace plexo {

// An image of width x height pixels for the window's next picture, in the window's pixel
// format, that no put is still reading (it waits for the server if need be); null when the
// shared-memory path cannot serve this window. `format` is the SDL pixel format the image
// must have; the images are made again when the size changes.
uint8_t* x11_images_acquire(SDL_Window* window, int32_t width, int32_t height, uint32_t format,
                            int32_t& pitch);
// Puts the acquired image into the whole client area and returns without waiting.
void x11_images_put();
// Waits until the server has finished every put, then frees the images (before the window
// goes, or when the frame surface does).
void x11_images_release();
// Waits until the server has finished every put (a batch of frames ends with the last one
// shown).
void x11_images_finish();
// Tests switch the shared images off (SDL's window surface serves then) and on again.
void x11_images_use(bool use);

}  // namespace plexo
