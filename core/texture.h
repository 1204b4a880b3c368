// texture.h
// Textures: 32-bit texels 0xAARRGGBB, the 32-slot texture table (512 x 512 each) and the
// loader with its cache folder rules. The scene's background is a ttexture too.
#pragma once

#include <cstdint>
#include <string>

namespace plexo {

struct ttexture {
    uint32_t colour = 0;
    uint32_t* texels = nullptr;  // width * height texels in a generic block; null until the first load
    bool masked = false;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t designation = 0;    // the designation number its texels are registered under (0: none)

    explicit ttexture(uint32_t colour);
    virtual ~ttexture();
    ttexture(const ttexture&) = delete;
    ttexture& operator=(const ttexture&) = delete;

    // Loads an image file with the cache rules; false when there is no such file (nor a
    // copy of it), which reports nothing and changes no texel, though a first load still
    // allocates the block (zeroed). A file that exists but cannot be decoded, or whose size
    // is unreasonable, throws script_error(io_error) naming the file and changes nothing:
    // no block is allocated, no texel and no cache file is written.
    bool load_file(const std::string& name);

    // The texel block (zeroed) and its designation, at the first call.
    void allocate_texels();
};

constexpr int texture_count = 32;
void texture_table_create();   // engine_start: 32 textures, 512 x 512, colour 0xFFFFFF
void texture_table_destroy();  // engine_stop
ttexture& texture_at(int32_t id);  // id must be 0..31

// Script methods (ValueError for id outside 0..31).
void tx_setsolid(int32_t id, int32_t color);
void tx_load(int32_t id, const std::string& name, int32_t masked);

}  // namespace plexo
