// image_bmp.cpp
// BMP reading and writing through SDL2's BMP I/O (any bitmap SDL reads: 1 to 32 bits,
// RLE, top-down). Texels take the colours with top byte 0; copies are written as 24-bit BMP.
#include <SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "core/image_codecs.h"

namespace plexo::codec {

namespace {

// The width and height the header claims, so that an absurd size is refused before SDL
// allocates its pixels. Only the two size fields are read; SDL parses everything else.
bool header_size(const std::string& path, int64_t& width, int64_t& height) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    unsigned char h[26] = {};
    const size_t n = std::fread(h, 1, sizeof h, f);
    std::fclose(f);
    if (n < 18 || h[0] != 'B' || h[1] != 'M') return false;
    auto u32 = [&](int at) { return uint32_t(h[at]) | uint32_t(h[at + 1]) << 8 | uint32_t(h[at + 2]) << 16 | uint32_t(h[at + 3]) << 24; };
    const uint32_t header = u32(14);
    if (header == 12 && n >= 22) {  // OS/2 core header: 16-bit sizes
        width = h[18] | h[19] << 8;
        height = h[20] | h[21] << 8;
        return true;
    }
    if (header >= 40 && n >= 26) {
        width = int32_t(u32(18));
        height = int32_t(u32(22));
        if (height < 0) height = -height;  // top-down
        return true;
    }
    return false;
}

}  // namespace

bool bmp_decode(const std::string& path, image& out, std::string& reason) {
    int64_t w = 0, h = 0;
    if (header_size(path, w, h) && !image_size_ok(w, h, reason)) return false;
    SDL_Surface* loaded = SDL_LoadBMP(path.c_str());
    if (!loaded) {
        reason = SDL_GetError();
        return false;
    }
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!s) {
        reason = SDL_GetError();
        return false;
    }
    bool ok = image_size_ok(s->w, s->h, reason);
    if (ok) {
        try {
            out.width = s->w;
            out.height = s->h;
            out.texels.assign(size_t(s->w) * size_t(s->h), 0);
            for (int y = 0; y < s->h; ++y) {
                const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + size_t(y) * s->pitch);
                uint32_t* t = &out.texels[size_t(y) * size_t(s->w)];
                for (int x = 0; x < s->w; ++x) t[x] = row[x] & 0x00FFFFFFu;
            }
        } catch (const std::bad_alloc&) {
            reason = "out of memory";
            ok = false;
        }
    }
    SDL_FreeSurface(s);
    return ok;
}

bool bmp_encode(const std::string& path, const image& img, std::string& reason) {
    if (!image_size_ok(img.width, img.height, reason)) return false;
    // No alpha mask: SDL writes a plain 24-bit BMP.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, img.width, img.height, 32, SDL_PIXELFORMAT_RGB888);
    if (!s) {
        reason = SDL_GetError();
        return false;
    }
    for (int y = 0; y < img.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) + size_t(y) * s->pitch);
        const uint32_t* t = &img.texels[size_t(y) * size_t(img.width)];
        for (int x = 0; x < img.width; ++x) row[x] = t[x] & 0x00FFFFFFu;
    }
    const bool ok = SDL_SaveBMP(s, path.c_str()) == 0;
    if (!ok) reason = SDL_GetError();
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace plexo::codec
