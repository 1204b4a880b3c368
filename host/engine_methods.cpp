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

method_result w_fnt_textout(method_args& a) {
    fnt_textout(a.integer(0), a.integer(1), a.integer(2), a.integer(3), a.integer(4), a.text(5));
    return one();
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

method_result w_draw_window(method_args& a) {
    draw_window(a.integer(0), a.integer(1), a.integer(2), a.integer(3), a.integer(4));
    return one();
}

method_result w_draw_sprite(method_args& a) {
    draw_sprite(a.integer(0), a.integer(1), a.integer(2), a.integer(3), a.integer(4), a.integer(5),
                a.integer(6), a.integer(7), a.integer(8), a.integer(9));
    return one();
}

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
