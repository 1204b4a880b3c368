// write_bmp.cpp
// 24-bit BMP through SDL2's writer (no SDL_Init needed for surfaces and file I/O).
#include <SDL.h>

#include "writers.h"

namespace assets {

bool write_bmp(const std::string& path, const canvas& c, std::string& error) {
    // The canvas words are 0x00RRGGBB, which is SDL's RGB888; SDL_SaveBMP stores surfaces
    // without alpha as 24-bit rows.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(c.px.data()), c.width,
                                                        c.height, 32, c.width * 4, SDL_PIXELFORMAT_RGB888);
    if (!s) {
        error = SDL_GetError();
        return false;
    }
    bool ok = SDL_SaveBMP(s, path.c_str()) == 0;
    if (!ok) error = SDL_GetError();
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace assets
