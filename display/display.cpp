// display.cpp
// The window and presentation logic, independent of the windowing system: sizes, centring
// with signed halving, the zoom arithmetic on the outer size measured at creation, the
// window procedure's message table, and the present sequence (pump, lock, convert rows,
// unlock, stretch or flip, yield; rows whose conversion is a copy may go to the window
// straight). The platform back end carries it out.
#include "display/display.h"

#include "core/hints.h"
#include "display/convert.h"
#include "display/platform.h"
#include "display/sound.h"

#ifndef PLEXO_FULLSCREEN
#define PLEXO_FULLSCREEN 0
#endif

namespace plexo {

int32_t display_width = 0;
int32_t display_height = 0;
bool app_inactive = false;
bool display_fullscreen = PLEXO_FULLSCREEN != 0;
input_hook_proc display_input_hook = nullptr;

namespace {

platform* current_platform = nullptr;

struct display_state {
    window_handle window = 0;
    bool surface = false;
    bool fullscreen_mode = false;  // the mode this display was opened in
    row_converter converter = nullptr;
    int32_t outer_width = 0;
    int32_t outer_height = 0;
};
display_state state;

// Half the difference, as an arithmetic shift: a window larger than the screen gets a
// negative position.
int32_t centred(int32_t screen, int32_t size) { return (screen - size) >> 1; }

void zoom(platform& p, window_handle window, uint32_t command) {
    const auto z = static_cast<int32_t>(command & 7);
    const int32_t width = state.outer_width * z / 2;
    const int32_t height = state.outer_height * z / 2;
    int32_t screen_width = 0;
    int32_t screen_height = 0;
    p.screen_size(screen_width, screen_height);
    p.set_outer_rect(window, centred(screen_width, width), centred(screen_height, height), width,
                     height);
}

bool open_windowed(platform& p, const std::string& title, int32_t width, int32_t height) {
    int32_t screen_width = 0;
    int32_t screen_height = 0;
    p.screen_size(screen_width, screen_height);
    state.window = p.create_window(title, centred(screen_width, width),
                                   centred(screen_height, height), width, height, false,
                                   display_window_proc);
    if (!state.window)
        return false;
    p.show_window(state.window);
    p.add_zoom_commands(state.window);
    // The frame is known once the window is up; re-centre the whole window when it has one.
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    p.frame_extents(state.window, left, top, right, bottom);
    state.outer_width = width + left + right;
    state.outer_height = height + top + bottom;
    if (left || top || right || bottom)
        p.set_outer_rect(state.window, centred(screen_width, state.outer_width),
                         centred(screen_height, state.outer_height), state.outer_width,
                         state.outer_height);
    return true;
}

bool open_fullscreen(platform& p, const std::string& title, int32_t width, int32_t height) {
    state.window = p.create_window(title, 0, 0, 0, 0, true, display_window_proc);
    if (!state.window)
        return false;
    state.fullscreen_mode = true;
    return p.enter_fullscreen(state.window, width, height);
}

}  // namespace

platform& display_platform() { return current_platform ? *current_platform : sdl_platform(); }

void display_set_platform(platform* p) { current_platform = p; }

void display_module_start() {
    input_queue_reset();
    display_input_hook = input_hook;
}

void display_module_stop() {
    display_close();
    sound_close();
    display_platform().video_stop();
}

bool display_open(const std::string& title, int32_t width, int32_t height) {
    if (state.window)
        return false;
    display_width = width;
    display_height = height;
    if (width <= 0 || height <= 0 || width > display_max_side || height > display_max_side) {
        hint_once("window:size", "no window for the frame of " + std::to_string(width) + " x " +
                                     std::to_string(height) + ": each side must be 1.." +
                                     std::to_string(display_max_side));
        return false;
    }
    platform& p = display_platform();
    if (!p.video_start())
        return false;
    app_inactive = false;
    const bool made = display_fullscreen ? open_fullscreen(p, title, width, height)
                                         : open_windowed(p, title, width, height);
    surface_format format;
    if (made && p.create_surface(state.window, width, height, format)) {
        state.surface = true;
        if (format.rgb)
            state.converter = select_row_converter(format.bits, format.red_mask,
                                                   format.green_mask, format.blue_mask);
    }
    if (!state.converter) {
        if (made && state.surface)
            hint_once("window:format", "no window: its pixel format is not one the frame converts to");
        display_close();  // nothing of a failed set-up is kept
        return false;
    }
    // Messages of the first showing (activation, painting) arrive now, as they would
    // during ShowWindow.
    p.pump_messages(state.window);
    if (!display_open_now())
        hint_once("window:closed", "no window: it was closed while it opened");
    return display_open_now();
}

bool display_open_now() { return state.window != 0 && state.converter != nullptr; }

window_handle display_window() { return state.window; }

void display_outer_size(int32_t& width, int32_t& height) {
    width = state.outer_width;
    height = state.outer_height;
}

bool display_present(const uint32_t* pixels) {
    if (!display_open_now())
        return false;
    platform& p = display_platform();
    p.pump_messages(state.window);
    if (!display_open_now())
        return false;  // closed while the messages were handled
    if (state.fullscreen_mode && app_inactive) {
        p.sleep_ms(1);
        return true;
    }
    if (!pixels)
        return false;
    // Rows whose conversion is a copy need no frame surface between them and the window.
    if (!state.fullscreen_mode && state.converter == convert_row_copy &&
        p.stretch_pixels_to_client(state.window, pixels, display_width, display_height)) {
        p.sleep_ms(0);
        return true;
    }
    uint8_t* row = nullptr;
    int32_t pitch = 0;
    if (!p.lock_surface(row, pitch))
        return false;
    const uint32_t* source = pixels;
    for (int32_t y = 0; y < display_height; ++y) {
        state.converter(source, row, display_width);
        source += display_width;
        row += pitch;
    }
    p.unlock_surface();
    if (state.fullscreen_mode)
        p.flip(state.window);
    else
        display_blit();
    p.sleep_ms(0);
    return true;
}

void display_blit() {
    if (state.window && state.surface)
        display_platform().stretch_to_client(state.window);
}

void display_close() {
    if (!state.window)
        return;
    platform& p = display_platform();
    if (state.surface)
        p.destroy_surface();
    if (state.fullscreen_mode)
        p.leave_fullscreen(state.window);
    const window_handle window = state.window;
    state = display_state{};
    p.destroy_window(window);
}

intptr_t display_window_proc(window_handle window, uint32_t message, uint32_t wparam,
                             uint32_t lparam) {
    switch (message) {
    case WM_CLOSE:
        display_close();
        display_platform().end_process();
        return 0;
    case WM_ACTIVATEAPP:
        app_inactive = wparam == 0;
        return 0;
    case WM_KEYDOWN:
        if (display_input_hook)
            display_input_hook(window, message, wparam, lparam);
        return 0;
    case WM_SYSCOMMAND:
        // Zoom commands exist only where the window was given them (windowed mode).
        if ((wparam & ~0xFu) == zoom_command_family && state.window == window &&
            !state.fullscreen_mode)
            zoom(display_platform(), window, wparam);
        return 0;  // other system commands: the default handling, which has nothing to do here
    default:
        if (display_input_hook)
            display_input_hook(window, message, wparam, lparam);
        return 0;
    }
}

}  // namespace plexo
