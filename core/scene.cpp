// scene.cpp
// tscene (renderer plus optional background), frame_counter and the scene methods.
// Vary slots 1, 5, 6 hold designation numbers, never addresses; slot 9 the row pitch.
#include "core/scene.h"

#include <algorithm>

#include "core/bulk.h"
#include "core/error.h"
#include "core/paths.h"
#include "core/pool.h"
#include "core/vary.h"

namespace plexo {

tscene* the_scene = nullptr;
int32_t frame_counter = 0;

namespace {

void set_slot(int slot, uint32_t value) {
    if (vary) vary[slot] = value;
}

}  // namespace

tscene::tscene(int32_t w, int32_t h) : width(w), height(h) {
    renderer = new trender(w, h);
    reset(true);
    renderer->select_frame();
    set_slot(PLEXO_VARY_SAVEDFRAME, PLEXO_DESIG_CURRENT);
}

// The background is the scene's too: it goes with it.
tscene::~tscene() {
    delete background;
    delete renderer;
}

void tscene::reset(bool clear) {
    if (clear) {
        renderer->select_frame();
        if (background && background->texels)
            copy_pixels(renderer->current, background->texels, renderer->width * renderer->height);
    }
    set_slot(PLEXO_VARY_STRIDE, static_cast<uint32_t>(renderer->width));
    set_slot(PLEXO_VARY_TARGET, PLEXO_DESIG_CURRENT);
}

bool tscene::set_background(const std::string& name) {
    const bool first = background == nullptr;
    if (first) {
        background = new ttexture(0);
        background->designation = PLEXO_DESIG_BACKGROUND;
    }
    background->width = width;
    background->height = height;
    try {
        return background->load_file(name);
    } catch (...) {
        if (first) {  // a refused first image leaves no background behind
            delete background;
            background = nullptr;
        }
        throw;
    }
}

void scene_create(int32_t width, int32_t height) {
    scene_destroy();
    the_scene = new tscene(width, height);
}

void scene_destroy() {
    delete the_scene;
    the_scene = nullptr;
}

void require_scene(const char* method) {
    if (!the_scene)
        raise_error(error_kind::runtime_error, std::string(method) + ": no scene yet; call init_plexo first");
}

void scn_reset(int32_t clear) {
    require_scene("scn_reset");
    the_scene->reset(clear != 0);
}

void scn_background(const std::string& name) {
    require_scene("scn_background");
    check_file_name("scn_background", "fn", name);
    if (!the_scene->set_background(name)) hint_missing_file("scn_background", name);
}

void scn_clear(int32_t colour) {
    require_scene("scn_clear");
    the_scene->renderer->clear(static_cast<uint32_t>(colour));
}

void scn_resetframe() { frame_counter = 0; }

// Clamped to the frame on both sides: a bound beyond the frame clips exactly like the frame
// edge, and the fixed-point fields cannot overflow.
void scn_setclip(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    require_scene("scn_setclip");
    trender& r = *the_scene->renderer;
    const int32_t w = the_scene->width, h = the_scene->height;
    r.clip_left = float(std::clamp(x1, 0, w));
    r.clip_top = float(std::clamp(y1, 0, h));
    r.clip_right = float(std::clamp(x2, 0, w));
    r.clip_bottom = float(std::clamp(y2, 0, h));
    r.update_clip_fixed();
}

void copy_buffer(int32_t b) {
    require_scene("copy_buffer");
    check_range("copy_buffer", "b", b, 0, 7);
    trender& r = *the_scene->renderer;
    set_slot(PLEXO_VARY_SAVEDFRAME, PLEXO_DESIG_SPARE0 + uint32_t(b));
    copy_pixels(r.copy_buffers[b], r.current, r.width * r.height);  // slots 4..7 are null
}

}  // namespace plexo
