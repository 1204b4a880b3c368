// image_bmp.cpp
// BMP reading and writing through SDL2's BMP I/O (any bitmap SDL reads: 1 to 32 bits,
// RLE, top-down), decoded from the file's bytes in memory. Texels take the colours with top
// byte 0; copies are written as 24-bit BMP.
#include <SDL.h>

#include <cstdio>
#include <string>

#include "core/image_codecs.h"

namespace plexo::codec {

namespace {

uint32_t u16_at(const std::string& b, size_t at) { return uint8_t(b[at]) | uint32_t(uint8_t(b[at + 1])) << 8; }
uint32_t u32_at(const std::string& b, size_t at) { return u16_at(b, at) | u16_at(b, at + 2) << 16; }

// Checks what the header claims against the bytes that are there, so that neither an absurd
// size nor a size the file cannot fill makes SDL allocate the pixels: a refused size, or an
// uncompressed image whose rows the file does not hold, fails with a reason. Only these
// fields are read; SDL parses everything (and rejects whatever else is wrong).
bool header_fits(const std::string& bytes, std::string& reason) {
    if (bytes.size() < 26 || bytes[0] != 'B' || bytes[1] != 'M') return true;  // SDL says why
    const uint64_t pixels_at = u32_at(bytes, 10);
    const uint32_t header = u32_at(bytes, 14);
    int64_t width = 0, height = 0;
    uint32_t bits = 0, compression = 0;
    if (header == 12) {  // OS/2 core header: 16-bit sizes
        width = u16_at(bytes, 18);
        height = u16_at(bytes, 20);
        bits = u16_at(bytes, 24);
    } else if (header >= 40 && bytes.size() >= 34) {
        width = int32_t(u32_at(bytes, 18));
        height = int32_t(u32_at(bytes, 22));
        if (height < 0) height = -height;  // top-down
        bits = u16_at(bytes, 28);
        compression = u32_at(bytes, 30);
    } else {
        return true;
    }
    if (!image_size_ok(width, height, reason)) return false;
    const bool uncompressed = compression == 0 || compression == 3 || compression == 6;
    if (!uncompressed || !(bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32))
        return true;
    // Rows are padded to 4 bytes; the last one's padding is not needed.
    const uint64_t row = (uint64_t(width) * bits + 31) / 32 * 4;
    const uint64_t needed = pixels_at + row * uint64_t(height - 1) + (uint64_t(width) * bits + 7) / 8;
    if (bytes.size() < needed) {
        reason = "the file holds " + std::to_string(bytes.size()) + " bytes, its header declares " +
                 std::to_string(width) + " x " + std::to_string(height) + " pixels that need " +
                 std::to_string(needed);
        return false;
    }
    return true;
}

}  // namespace

bool bmp_decode(const std::string& bytes, image& out, std::string& reason) {
    if (!header_fits(bytes, reason)) return false;
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    SDL_Surface* loaded = rw ? SDL_LoadBMP_RW(rw, 1) : nullptr;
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

bool bmp_encode(std::FILE* file, const image& img, std::string& reason) {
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
    SDL_RWops* rw = SDL_RWFromFP(file, SDL_FALSE);  // the caller closes the file
    const bool ok = rw && SDL_SaveBMP_RW(s, rw, 1) == 0;
    if (!ok) reason = SDL_GetError();
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace plexo::codec
