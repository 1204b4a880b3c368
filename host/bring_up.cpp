// bring_up.cpp
#include "host/bring_up.h"

#include "core/paths.h"
#include "core/scene.h"
#include "core/texture.h"
#include "display/display.h"
#include "shading/registry.h"

namespace plexo {

bool shader_library_present() { return path_exists("shader.dll"); }

bool bring_up_engine(const std::string& title, int32_t width, int32_t height,
                     const std::vector<std::string>* shader_names) {
    if (!display_open(title, width, height)) return false;
    ttexture& skin = texture_at(15);
    const bool skin_masked = skin.masked;
    try {
        scene_create(width, height);
        register_builtin_shaders();
        load_shader_library(shader_names);
        // The skin is a keyed texture: masked, its copy is the lossless cache/window.bmp, and
        // a JPEG copy left by an older run is never read for it.
        skin.masked = true;
        skin.load_file("window.bmp");  // a refused file leaves the texels as they were
    } catch (...) {
        // The shader table is empty before the first successful bring-up, and a display
        // that is open refuses any later one: clearing restores exactly what was there.
        skin.masked = skin_masked;
        scene_destroy();
        shader_table_clear();
        display_close();
        throw;
    }
    return true;
}

}  // namespace plexo
