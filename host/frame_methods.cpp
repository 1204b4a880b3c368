// frame_methods.cpp
// init_plexo, flipbuffer, getevents, exit_plexo, gettime and rnd: bringing the engine up
// and driving the script's frame loop.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/engine.h"
#include "core/error.h"
#include "core/options.h"
#include "core/scene.h"
#include "core/vary.h"
#include "display/display.h"
#include "display/input.h"
#include "host/bring_up.h"
#include "host/clock.h"
#include "host/methods.h"
#include "host/session.h"

namespace plexo {

namespace {

// What init_plexo returns: the size stored by the call before (0, 0 at first), doubled when
// that call opened the display with full = 0. Nothing else reads it.
int32_t init_pair[2] = {0, 0};

constexpr uint32_t wm_keydown = 0x100;
constexpr uint32_t wm_mousemove = 0x200;
constexpr uint32_t wm_lbuttondown = 0x201;

int32_t doubled(int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) * 2u); }

}  // namespace

frame_pacer& flip_pacer() {
    static frame_pacer pacer = [] {
        frame_pacer p(monotonic_ms, sleep_ms);
        if (const auto& rate = run_options().rate) p.fix_rate(*rate);
        return p;
    }();
    return pacer;
}

method_result w_init_plexo(method_args& a) {
    const std::array<int32_t, 2> pair = the_session().init_pair({init_pair[0], init_pair[1]});
    method_result result = method_result::int_list({pair[0], pair[1]});
    const int32_t full = a.integer(0), width = a.integer(1), height = a.integer(2);
    // Texts are taken before anything changes, so that a title or name the interpreter
    // cannot convert leaves the system as it was. The names of exshaders only matter (and
    // are only looked at) when there is a library to take them from.
    std::optional<std::vector<std::string>> shader_names;
    if (a.given(3) && a.is_list(3) && shader_library_present()) shader_names = a.texts(3);
    const std::string title = a.given(4) ? a.text(4) : std::string("Plexo");

    const int32_t before[2] = {init_pair[0], init_pair[1]};
    init_pair[0] = width;
    init_pair[1] = height;
    try {
        interpreter_released unlocked(a);  // the window opens, the skin is decoded
        if (!bring_up_engine(title, width, height, shader_names ? &*shader_names : nullptr))
            return result;  // also while a display is open already
    } catch (...) {
        init_pair[0] = before[0];  // a call that raises has changed nothing
        init_pair[1] = before[1];
        throw;
    }
    if (full == 0) {
        init_pair[0] = doubled(init_pair[0]);
        init_pair[1] = doubled(init_pair[1]);
    }
    return result;
}

method_result w_flipbuffer(method_args& a) {
    if (vary) vary[PLEXO_VARY_DITHER] = 0x55555555u << (static_cast<uint32_t>(frame_counter) & 1u);
    run_session& session = the_session();
    if (!session.replaying()) {  // a replay runs as fast as it can
        interpreter_released unlocked(a);  // other threads run while the frame waits
        flip_pacer().pace();
    }
    a.check_signals();  // Ctrl+C during the wait: KeyboardInterrupt now, nothing shown
    const uint32_t* pixels = the_scene ? the_scene->renderer->current : nullptr;
    if (pixels) {
        interpreter_released unlocked(a);  // the message pump
        display_present(pixels);  // a lost frame is not an error
    }
    frame_counter = static_cast<int32_t>(static_cast<uint32_t>(frame_counter) + 1u);
    session.frame_presented(pixels, display_width, display_height);
    return method_result::integer(1);
}

method_result w_getevents(method_args&) {
    method_result events = method_result::list({});
    const std::vector<tevent> read = the_session().events([] {
        std::vector<tevent> queued;
        tevent e{};
        while (read_event(e)) queued.push_back(e);
        return queued;
    });
    for (const tevent& e : read) {
        if (e.message == wm_keydown || e.message == wm_mousemove || e.message == wm_lbuttondown)
            flip_pacer().input_seen();
        events.items.push_back(method_result::int_list({static_cast<int32_t>(e.message),
                                                        static_cast<int32_t>(e.wparam),
                                                        static_cast<int32_t>(e.lparam)}));
    }
    return events;
}

method_result w_exit_plexo(method_args&) { return method_result::integer(1); }

method_result w_gettime(method_args&) {
    return method_result::real(the_session().time(local_time_seconds));
}

method_result w_rnd(method_args& a) {
    return method_result::integer(static_cast<int32_t>(random_below(static_cast<uint32_t>(a.integer(0)))));
}

}  // namespace plexo
