// fuzz_image.cpp
// Image bytes of any content through the texture loader (the path tx_load and
// scn_background use): either a clean load or an IOError, never a crash, and a failed
// load leaves the texels as they were.
#include <cstring>
#include <filesystem>
#include <vector>

#include "core/error.h"
#include "core/texture.h"
#include "fuzz_engine.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plexo_fuzz::engine_once();
    plexo_fuzz::scene_of(64, 48);
    plexo_fuzz::input in(data, size);
    const uint8_t selector = in.take<uint8_t>();
    static const char* const names[] = {"img.png", "img.jpg", "img.bmp"};
    const char* name = names[selector % 3];
    const bool background = selector & 0x10;
    const bool masked = selector & 0x20;
    plexo_fuzz::write_file(name, in.rest());
    std::filesystem::remove_all("cache");

    plexo::ttexture* t = background ? plexo::the_scene->background : &plexo::texture_at(7);
    if (!background && masked) t->masked = true;
    std::vector<uint32_t> before;
    if (t && t->texels) before.assign(t->texels, t->texels + size_t(t->width) * t->height);
    try {
        if (background)
            plexo::scn_background(name);
        else
            t->load_file(name);
    } catch (const plexo::script_error& e) {
        if (e.kind != plexo::error_kind::io_error) std::abort();
        // A refused image changes no texel.
        if (!before.empty() && std::memcmp(before.data(), t->texels, before.size() * 4) != 0)
            std::abort();
    }
    if (!background) t->masked = false;
    return 0;
}
