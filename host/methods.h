// methods.h
// The script methods of the module `plexo`: the method table (methods.cpp) and the work
// of every row, grouped as frame loop (frame_methods.cpp), engine methods
// (engine_methods.cpp) and utilities (utility_methods.cpp).
#pragma once

#include <cstdint>
#include <span>

#include "host/method.h"
#include "host/module.h"
#include "host/pacing.h"

namespace plexo {

// The initialiser registered as "Plexo Module": reseeds the random generator (from the
// clock, or PLEXO_SEED), then appends the 37 rows in their order.
void register_methods(script_module& module);

// The 37 rows. !!! The documentation texts and formats are what scripts see; README.md,
// docs/methods.md and tests/scripts/host/module_table.py copy them, and the test
// docs.method_tables (tests/docs/) holds those copies to this table. !!!
std::span<const method_def> plexo_method_table();

// The pacing of flipbuffer on the monotonic clock; tests assign a pacer over their own clock.
frame_pacer& flip_pacer();

// Frame loop and time (frame_methods.cpp).
method_result w_rnd(method_args& a);
method_result w_flipbuffer(method_args& a);
method_result w_getevents(method_args& a);
method_result w_init_plexo(method_args& a);
method_result w_exit_plexo(method_args& a);
method_result w_gettime(method_args& a);

// Textures, scene, fonts and text, 2D drawing, shaders (engine_methods.cpp).
method_result w_tx_setsolid(method_args& a);
method_result w_tx_load(method_args& a);
method_result w_scn_reset(method_args& a);
method_result w_scn_background(method_args& a);
method_result w_scn_clear(method_args& a);
method_result w_scn_resetframe(method_args& a);
method_result w_scn_setclip(method_args& a);
method_result w_fnt_init(method_args& a);
method_result w_fnt_textout(method_args& a);
method_result w_fnt_parout(method_args& a);
method_result w_fnt_textout3d(method_args& a);
method_result w_fnt_textsize(method_args& a);
method_result w_fnt_parsize(method_args& a);
method_result w_draw_window(method_args& a);
method_result w_draw_sprite(method_args& a);
method_result w_draw_poly(method_args& a);
method_result w_draw_mesh(method_args& a);
method_result w_getshader(method_args& a);
method_result w_setvary(method_args& a);
method_result w_copy_buffer(method_args& a);
// The direct forms of the hot draw methods (method_def::direct).
int32_t d_fnt_textout(const direct_args& a);
int32_t d_draw_window(const direct_args& a);
int32_t d_draw_sprite(const direct_args& a);

// Clipboard, profiling and the fixed-result methods (utility_methods.cpp).
method_result w_sound_play(method_args& a);
method_result w_sound_stop(method_args& a);
method_result w_db_open(method_args& a);
method_result w_db_exec(method_args& a);
method_result w_showmainform(method_args& a);
method_result w_toclipboard(method_args& a);
method_result w_getclipboard(method_args& a);
method_result w_getprofile(method_args& a);
method_result w_resetprofile(method_args& a);
method_result w_prof_save(method_args& a);
method_result w_prof_begin(method_args& a);

}  // namespace plexo
