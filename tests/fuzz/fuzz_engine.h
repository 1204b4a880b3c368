// fuzz_engine.h
// One engine for a fuzzing process: started once, working in a private temporary folder
// (so cache copies and font files land there), with a scene of the size a case asks for.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "core/engine.h"
#include "core/scene.h"
#include "core/vary.h"
#include "shading/registry.h"
#include "text2d/font.h"

namespace plexo_fuzz {

inline void engine_once() {
    static bool started = false;
    if (started) return;
    started = true;
    char dir[] = "/tmp/plexo-fuzz-XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0) std::abort();
    plexo::engine_start();
    plexo::vary[PLEXO_VARY_OPACITY] = 256;
    plexo::register_builtin_shaders();
}

// Makes sure the scene has the given size (recreated only when it changes).
inline void scene_of(int32_t width, int32_t height) {
    if (plexo::the_scene && plexo::the_scene->width == width && plexo::the_scene->height == height)
        return;
    plexo::scene_create(width, height);
}

inline void write_file(const std::string& name, const std::string& bytes) {
    FILE* f = std::fopen(name.c_str(), "wb");
    if (!f) std::abort();
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

}  // namespace plexo_fuzz
