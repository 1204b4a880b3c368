// utility_methods.cpp
// The clipboard, the profiling counters, sound (played only with PLEXO_SOUND=1, and always
// the fixed result 1, whatever the arguments), and the database and main-form entry points,
// which the module offers with fixed results and no effect.
#include <algorithm>

#include "core/engine.h"
#include "core/error.h"
#include "core/hints.h"
#include "display/clipboard.h"
#include "display/sound.h"
#include "host/methods.h"
#include "host/session.h"

namespace plexo {

namespace {

// The sound methods accept any arguments; those that are not what the sound needs play
// nothing, with one hint line.
bool sound_arguments(method_args& a, const char* method, const char* format, const char* shape) {
    if (a.try_parse(format))
        return true;
    hint_once(std::string("sound-arguments:") + method,
              std::string(method) + ": the arguments are not " + shape + "; nothing is played");
    return false;
}

}  // namespace

method_result w_sound_play(method_args& a) {
    if (sound_enabled() &&
        sound_arguments(a, "sound_play", "iS:", "(ch, fn), a channel number and a file name"))
        sound_play(a.integer(0), a.name(1));
    return method_result::integer(1);
}

method_result w_sound_stop(method_args& a) {
    if (sound_enabled() && sound_arguments(a, "sound_stop", "i:", "(ch), a channel number"))
        sound_stop(a.integer(0));
    return method_result::integer(1);
}

method_result w_db_open(method_args&) { return method_result::integer(1); }  // opens nothing

method_result w_db_exec(method_args& a) {
    (void)a.name(0);  // the statement's text is taken, and nothing is done with it
    return method_result::integer(-1);
}

method_result w_showmainform(method_args&) { return method_result::integer(1); }

method_result w_toclipboard(method_args& a) {
    clipboard_put(a.text(0));
    return method_result::integer(1);
}

method_result w_getclipboard(method_args&) {
    return method_result::text(the_session().clipboard(clipboard_get));
}

method_result w_getprofile(method_args& a) {
    const int32_t i = a.integer(0);
    check_range("getprofile", "i", i, 0, profile_counter_count - 1);
    return method_result::integer(static_cast<int32_t>(static_cast<uint32_t>(profile_counters[i])));
}

method_result w_resetprofile(method_args&) {
    std::fill(std::begin(profile_counters), std::end(profile_counters), uint64_t{0});
    return method_result::integer(1);
}

method_result w_prof_save(method_args&) { return method_result::integer(1); }
method_result w_prof_begin(method_args&) { return method_result::integer(1); }

}  // namespace plexo
