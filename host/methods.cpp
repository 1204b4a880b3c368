// methods.cpp
// The method table of the module `plexo`: one row per method, in registration order —
// the table of contents of the script API. Formats end in a bare ":" so that the
// interpreter's argument errors name no function. The repeated "u2" in the documentation
// of draw_sprite is part of the designed text.
#include "host/methods.h"

#include "core/engine.h"
#include "host/session.h"

namespace plexo {

namespace {

// name, documentation, argument format (null: not parsed), trace label (null: none), work,
// open to every thread (true: touches no engine state; see engine_thread.h), direct form
const method_def table[] = {
    {"rnd", "(m)", "i:", "rnd", w_rnd},
    {"flipbuffer", "(a)", "i:", "Flipbuffer", w_flipbuffer},
    {"getevents", "()", nullptr, "getevent", w_getevents},
    {"tx_setsolid", "(id_tx,color)", "ii:", "tx_setsolid", w_tx_setsolid},
    {"tx_load", "(id_tx,fn,masked)", "iSi:", "tx_load", w_tx_load},
    {"scn_reset", "(clear)", "i:", "reset", w_scn_reset},
    {"scn_background", "(fn)", "O:", "backg", w_scn_background},
    {"scn_clear", "(col)", "i:", "clear", w_scn_clear},
    {"scn_resetframe", "()", nullptr, "resetframe", w_scn_resetframe},
    {"scn_setclip", "(x1,y1,x2,y2)", "iiii:", "setclip", w_scn_setclip},
    {"fnt_init", "(ifnt,fn)", "iS:", "init fnt", w_fnt_init},
    {"fnt_textout", "(ifnt,x,y,clr,sh,teks)", "iiiiiS:", "textout", w_fnt_textout, false, d_fnt_textout},
    {"fnt_parout", "(ifnt,mw,x,y,clr,sh,teks)", "iiiiiiS:", "parout", w_fnt_parout},
    {"fnt_textout3d", "(ifnt,x,y,z,clr,sh,teks)", "iiifiiS:", "textout3d", w_fnt_textout3d},
    {"fnt_textsize", "(ifnt,teks)", "iS:", "textsize", w_fnt_textsize},
    {"fnt_parsize", "(ifnt,wmax,teks)", "iiS:", "parsize", w_fnt_parsize},
    {"draw_window", "(m,x,y,w,h)", "iiiii:", "drawwindow", w_draw_window, false, d_draw_window},
    {"draw_sprite", "(tx,x1,y1,x2,y2,u1,v1,u2,u2,sh)", "iiiiiiiiii:", "drawsprite", w_draw_sprite, false, d_draw_sprite},
    {"draw_poly", "(tx,vtx,sh)", "iOi:", "draw_poly", w_draw_poly},
    {"draw_mesh", "(tx,vtx,uv,faces,sh)", "iOOOi:", "draw_mesh", w_draw_mesh},
    {"init_plexo", "(full,exshaders)", "iii|OO:", nullptr, w_init_plexo},
    {"exit_plexo", "()", nullptr, nullptr, w_exit_plexo, true},
    {"sound_play", "(ch,fn)", nullptr, nullptr, w_sound_play},
    {"sound_stop", "(ch)", nullptr, nullptr, w_sound_stop},
    {"db_open", "(fn)", "S:", nullptr, w_db_open, true},
    {"db_exec", "(sql)", "S:", "execdb", w_db_exec, true},
    {"showmainform", "()", nullptr, nullptr, w_showmainform, true},
    {"gettime", "()", nullptr, "gettime", w_gettime},
    {"toclipboard", "(s)", "O:", nullptr, w_toclipboard},
    {"getclipboard", "()", nullptr, nullptr, w_getclipboard},
    {"getprofile", "(i)", "i:", "getprof", w_getprofile},
    {"getshader", "(s)", "O:", "getshader", w_getshader},
    {"setvary", "(s,v)", "ii:", "setvary", w_setvary},
    {"copy_buffer", "(b)", "i|i:", "copy_buffer", w_copy_buffer},
    {"resetprofile", "()", nullptr, "resetprof", w_resetprofile},
    {"prof_save", "(i)", "i:", "saveprof", w_prof_save, true},
    {"prof_begin", "(i)", "i:", "beginprof", w_prof_begin, true},
};
static_assert(std::size(table) == 37);

}  // namespace

std::span<const method_def> plexo_method_table() { return table; }

void register_methods(script_module& module) {
    random_seed_start();
    random_seed = the_session().starting_seed(random_seed);  // a replay starts where its recording did
    for (const method_def& m : table) module.add_method(m);
}

}  // namespace plexo
