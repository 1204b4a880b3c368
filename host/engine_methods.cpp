// engine_methods.cpp
// The methods that hand their arguments to the engine: textures, the scene, fonts and text,
// 2D drawing and the shader registry. Each reads its parsed arguments, calls one engine
// function and builds the result: the engine functions check the scene (first) and the
// ranges themselves.
#include <string>
#include <utility>

#include "core/scene.h"
#include "core/texture.h"
#include "core/vary.h"
#include "host/engine_thread.h"
#include "host/methods.h"
#include "shading/registry.h"
#include "text2d/draw2d.h"
#include "text2d/font.h"
#include "text2d/text.h"

namespace plexo {

namespace {

method_result one() { return method_result::integer(1); }

method_result size_list(std::pair<int32_t, int32_t> size) {
    return method_result::int_list({size.first, size.second});
}

// The integers 0 .. count-1 of a call, for a direct form.
direct_args integers(method_args& a, int count) {
    direct_args d{};
    for (int k = 0; k < count; ++k) d.number[k] = a.integer(k);
    return d;
}

}  // namespace

method_result w_tx_setsolid(method_args& a) {
    tx_setsolid(a.integer(0), a.integer(1));
    return one();
}

method_result w_tx_load(method_args& a) {
    const int32_t id = a.integer(0), masked = a.integer(2);
    const std::string name = a.name(1);
    interpreter_released unlocked(a);  // decoding and the cache copy
    tx_load(id, name, masked);
    return one();
}

method_result w_scn_reset(method_args& a) {
    scn_reset(a.integer(0));
    return one();
}

method_result w_scn_background(method_args& a) {
    const std::string name = a.name(0);
    interpreter_released unlocked(a);
    scn_background(name);
    return one();
}

method_result w_scn_clear(method_args& a) {
    scn_clear(a.integer(0));
    return one();
}

method_result w_scn_resetframe(method_args&) {
    scn_resetframe();
    return one();
}

method_result w_scn_setclip(method_args& a) {
    scn_setclip(a.integer(0), a.integer(1), a.integer(2), a.integer(3));
    return one();
}

method_result w_fnt_init(method_args& a) {
    const int32_t slot = a.integer(0);
    const std::string name = a.name(1);
    interpreter_released unlocked(a);
    fnt_init(slot, name);
    return one();
}

int32_t d_fnt_textout(const direct_args& a) {
    const int32_t* n = a.number;
    fnt_textout(n[0], n[1], n[2], n[3], n[4], a.text);
    return 1;
}

method_result w_fnt_textout(method_args& a) {
    direct_args d = integers(a, 5);
    const std::string text = a.text(5);
    d.text = text;
    return method_result::integer(d_fnt_textout(d));
}

method_result w_fnt_parout(method_args& a) {
    fnt_parout(a.integer(0), a.integer(1), a.integer(2), a.integer(3), a.integer(4), a.integer(5),
               a.text(6));
    return one();
}

method_result w_fnt_textout3d(method_args& a) {
    fnt_textout3d(a.integer(0), a.integer(1), a.integer(2), a.real(3), a.integer(4), a.integer(5),
                  a.text(6));
    return one();
}

method_result w_fnt_textsize(method_args& a) {
    return size_list(fnt_textsize(a.integer(0), a.text(1)));
}

method_result w_fnt_parsize(method_args& a) {
    return size_list(fnt_parsize(a.integer(0), a.integer(1), a.text(2)));
}

int32_t d_draw_window(const direct_args& a) {
    const int32_t* n = a.number;
    draw_window(n[0], n[1], n[2], n[3], n[4]);
    return 1;
}

method_result w_draw_window(method_args& a) { return method_result::integer(d_draw_window(integers(a, 5))); }

// The sprites of consecutive calls go to the rasteriser together (queue_sprite): whatever
// the script calls next draws them first (settle_pending).
int32_t d_draw_sprite(const direct_args& a) {
    const int32_t* n = a.number;
    queue_sprite(n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7], n[8], n[9]);
    pending = {draw_queued_sprites, d_draw_sprite};
    return 1;
}

method_result w_draw_sprite(method_args& a) { return method_result::integer(d_draw_sprite(integers(a, 10))); }

method_result w_draw_poly(method_args& a) {
    draw_poly(a.integer(0), a.numbers(1), a.integer(2));
    return one();
}

method_result w_draw_mesh(method_args& a) {
    draw_mesh(a.integer(0), a.numbers(1), a.numbers(2), a.numbers(3), a.integer(4));
    return one();
}

method_result w_getshader(method_args& a) { return method_result::long_integer(getshader(a.name(0))); }

method_result w_setvary(method_args& a) {
    setvary(a.integer(0), a.integer(1));
    return method_result::long_integer(1);
}

method_result w_copy_buffer(method_args& a) {
    copy_buffer(a.integer(0));  // the optional second integer has no effect
    return method_result::long_integer(1);
}

}  // namespace plexo
