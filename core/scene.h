// scene.h
// tscene: the single drawing context (renderer + optional background) and the scene methods.
#pragma once

#include <cstdint>
#include <string>
#include "core/renderer.h"
#include "core/texture.h"

namespace plexo {

struct tscene {
    trender* renderer = nullptr;
    ttexture* background = nullptr;
    int32_t width = 0;
    int32_t height = 0;

    tscene(int32_t width, int32_t height);
    virtual ~tscene();
    tscene(const tscene&) = delete;
    tscene& operator=(const tscene&) = delete;

    void reset(bool clear);
    // Loads the background image (false: no such file). A refused file throws and changes
    // nothing: a first call then leaves no background.
    bool set_background(const std::string& name);
};

extern tscene* the_scene;       // created by init_plexo, freed at program end
extern int32_t frame_counter;   // completed flipbuffer calls since start or scn_resetframe

void scene_create(int32_t width, int32_t height);  // replaces the_scene
void scene_destroy();

// RuntimeError "<method>: no scene yet; call init_plexo first" when the_scene is null.
void require_scene(const char* method);

// Script methods; each calls require_scene first.
void scn_reset(int32_t clear);
void scn_background(const std::string& name);
void scn_clear(int32_t colour);
void scn_resetframe();  // needs no scene
void scn_setclip(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void copy_buffer(int32_t b);  // ValueError for b outside 0..7

}  // namespace plexo
