// platform_sdl.cpp
// The SDL2 back end: one SDL window, a frame surface in the window's pixel format, the
// stretched copy written straight into the window surface (stretch.h; SDL_BlitScaled's
// picture), and a message pump that hands SDL events to the window procedure as Windows
// messages (sdl_events.cpp).
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <unistd.h>

#include "core/hints.h"
#include "core/options.h"
#include "display/latin1.h"
#include "display/platform.h"
#include "display/sdl_events.h"
#include "display/sound.h"
#include "display/stretch.h"
#include "display/x11_errors.h"
#include "display/x11_flood.h"
#include "display/x11_frame.h"
#include "display/x11_images.h"

namespace plexo {

namespace {

// SDL's drivers that show nothing on a screen.
bool shows_nothing(const char* driver) {
    return !std::strcmp(driver, "offscreen") || !std::strcmp(driver, "dummy") ||
           !std::strcmp(driver, "evdev");
}

// The video drivers SDL may try, in its order. A headless run takes the ones that need no
// display server; any other run only those that show a real window, so that a missing
// display makes video_start fail instead of running invisibly. Wayland is tried only in a
// Wayland session (its library complains on standard error otherwise). SDL_VIDEODRIVER
// still chooses among the real drivers.
std::string video_driver_list(bool headless) {
    if (headless)
        return "offscreen,dummy";
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    std::string list;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* driver = SDL_GetVideoDriver(i);
        if (!driver || shows_nothing(driver))
            continue;
        if (asked && *asked && !SDL_strcasestr(asked, driver))
            continue;
        if (!std::strcmp(driver, "wayland") && !std::getenv("WAYLAND_DISPLAY"))
            continue;
        list += list.empty() ? "" : ",";
        list += driver;
    }
    return list.empty() ? std::string("none") : list;  // "none" names no driver: start fails
}

constexpr int video_retries = 6;

bool named_display() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* v = std::getenv(name); v && *v)
            return true;
    return false;
}

// A window that cannot be made leaves init_plexo without a scene; the reason goes to stderr
// once, so that the script's next "no scene yet" has an explanation.
bool refused(const char* what, const char* advice = "") {
    const std::string error = SDL_GetError();
    hint_once(std::string("window:") + what + ":" + error,
              std::string("no window: ") + what + (error.empty() ? "" : " (" + error + ")") + advice);
    return false;
}

class sdl_backend final : public platform {
public:
    bool video_start() override {
        if (video_)
            return true;
        // Signals keep their ordinary meaning: SDL would otherwise turn SIGTERM into a
        // quit event that only a pumping script ever sees.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // The window surface stays the system's own image in the window's pixel format.
        // Otherwise SDL may move it to a GPU texture on first use, recreating the window
        // and changing the surface's format under the frame surface made for it.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER,
                                video_driver_list(run_options().headless).c_str(),
                                SDL_HINT_OVERRIDE);
        // A busy X server refuses new connections for a moment (EAGAIN, ECONNRESET while its
        // queue of waiting clients is full): where a display is named, video gets a few more
        // tries, about 0.6 s in all, before it counts as absent.
        const bool display_named = !run_options().headless && named_display();
        for (int attempt = 0;; ++attempt) {
            video_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
            if (video_ || !display_named || attempt == video_retries)
                break;
            SDL_Delay(10u << attempt);
        }
        if (!video_)
            return refused("video did not start", "; PLEXO_HEADLESS=1 runs without a display");
        x11_errors_install();
        return true;
    }

    void video_stop() override {
        if (!video_)
            return;
        destroy_surface();
        if (window_)
            destroy_window(SDL_GetWindowID(window_));
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        video_ = false;
    }

    void screen_size(int32_t& width, int32_t& height) override {
        SDL_Rect bounds{0, 0, 0, 0};
        SDL_GetDisplayBounds(0, &bounds);
        width = bounds.w;
        height = bounds.h;
    }

    window_handle create_window(const std::string& title, int32_t x, int32_t y, int32_t width,
                                int32_t height, bool popup, window_proc proc) override {
        if (window_ || !video_)
            return 0;
        const Uint32 flags =
            SDL_WINDOW_HIDDEN | (popup ? SDL_WINDOW_BORDERLESS : SDL_WINDOW_RESIZABLE);
        window_ = SDL_CreateWindow(latin1_to_utf8(title).c_str(), x, y, width > 0 ? width : 1,
                                   height > 0 ? height : 1, flags);
        if (!window_) {
            hint_once("window:" + std::string(SDL_GetError()),
                      "no window for the frame of " + std::to_string(width) + " x " +
                          std::to_string(height) + ": " + SDL_GetError());
            return 0;
        }
        proc_ = proc;
        input_ = sdl_input_state{};
        x11_errors_watch(window_);
        const window_handle handle = SDL_GetWindowID(window_);
        // Events of the hidden window's creation are not the script's business.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        send(handle, WM_CREATE, 0, 0);
        return handle;
    }

    void show_window(window_handle handle) override {
        if (!own(handle))
            return;
        SDL_ShowWindow(window_);
        await_frame();
        sdl_window_geometry g = geometry();
        send(handle, WM_SHOWWINDOW, 1, 0);
        send(handle, WM_SIZE, SIZE_RESTORED, make_lparam(g.width, g.height));
        send(handle, WM_MOVE, 0, make_lparam(g.x, g.y));
    }

    void add_zoom_commands(window_handle handle) override {
        if (own(handle))
            input_.zoom_commands = true;
    }

    void destroy_window(window_handle handle) override {
        if (!own(handle))
            return;
        x11_images_release();  // its images go before the window does
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        proc_ = nullptr;
    }

    void frame_extents(window_handle handle, int32_t& left, int32_t& top, int32_t& right,
                       int32_t& bottom) override {
        int t = 0, l = 0, b = 0, r = 0;
        if (!own(handle) || SDL_GetWindowBordersSize(window_, &t, &l, &b, &r) != 0)
            t = l = b = r = 0;  // no window manager, no frame
        left = l, top = t, right = r, bottom = b;
    }

    void set_outer_rect(window_handle handle, int32_t x, int32_t y, int32_t width,
                        int32_t height) override {
        int32_t left = 0, top = 0, right = 0, bottom = 0;
        frame_extents(handle, left, top, right, bottom);
        if (!own(handle))
            return;
        // SDL places and sizes the client area; the smallest client is one pixel.
        const int32_t client_width = width - left - right;
        const int32_t client_height = height - top - bottom;
        SDL_SetWindowSize(window_, client_width > 0 ? client_width : 1,
                          client_height > 0 ? client_height : 1);
        SDL_SetWindowPosition(window_, x + left, y + top);
    }

    void client_size(window_handle handle, int32_t& width, int32_t& height) override {
        int w = 0, h = 0;
        if (own(handle))
            SDL_GetWindowSize(window_, &w, &h);
        width = w;
        height = h;
    }

    bool enter_fullscreen(window_handle handle, int32_t width, int32_t height) override {
        if (!own(handle))
            return false;
        SDL_SetWindowSize(window_, width, height);
        SDL_DisplayMode mode{SDL_PIXELFORMAT_RGB888, width, height, 0, nullptr};
        if (SDL_SetWindowDisplayMode(window_, &mode) != 0)
            return false;
        SDL_ShowWindow(window_);
        return SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) == 0;
    }

    void leave_fullscreen(window_handle handle) override {
        if (own(handle))
            SDL_SetWindowFullscreen(window_, 0);
    }

    bool create_surface(window_handle handle, int32_t width, int32_t height,
                        surface_format& format) override {
        if (!own(handle) || frame_)
            return false;
        const Uint32 pixel_format = SDL_GetWindowPixelFormat(window_);
        if (pixel_format == SDL_PIXELFORMAT_UNKNOWN)
            return refused("the window has no pixel format");
        frame_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 0, pixel_format);
        if (!frame_)
            return refused("no frame surface");
        SDL_SetSurfaceBlendMode(frame_, SDL_BLENDMODE_NONE);
        const SDL_PixelFormat* f = frame_->format;
        format.rgb = !SDL_ISPIXELFORMAT_INDEXED(pixel_format) &&
                     !SDL_ISPIXELFORMAT_FOURCC(pixel_format) && f->Rmask && f->Gmask && f->Bmask;
        format.bits = f->BytesPerPixel * 8u;  // what a pixel occupies, padding included
        format.red_mask = f->Rmask;
        format.green_mask = f->Gmask;
        format.blue_mask = f->Bmask;
        return true;
    }

    void destroy_surface() override {
        x11_images_release();
        SDL_FreeSurface(frame_);
        frame_ = nullptr;
        stretch_ = stretch_plan{};
    }

    bool lock_surface(uint8_t*& pixels, int32_t& pitch) override {
        if (!frame_ || SDL_LockSurface(frame_) != 0)
            return false;
        pixels = static_cast<uint8_t*>(frame_->pixels);
        pitch = frame_->pitch;
        return true;
    }

    void unlock_surface() override {
        if (frame_)
            SDL_UnlockSurface(frame_);
    }

    void stretch_to_client(window_handle handle) override {
        if (!own(handle) || !frame_)
            return;
        if (stretch_into_shared_image(static_cast<const uint8_t*>(frame_->pixels), frame_->pitch))
            return;
        // Fetched every time: a resize invalidates the window surface.
        SDL_Surface* target = SDL_GetWindowSurface(window_);
        if (!target)
            return;
        if (target->format->format == frame_->format->format &&
            target->format->BytesPerPixel == 4) {
            stretch_into(target);
        } else if (target->w == frame_->w && target->h == frame_->h) {
            // Formats that differ, or 16- and 24-bit pixels (which no converter writes):
            // SDL's blits, whose sampling is the same.
            SDL_BlitSurface(frame_, nullptr, target, nullptr);
        } else {
            SDL_Rect whole{0, 0, target->w, target->h};
            SDL_BlitScaled(frame_, nullptr, target, &whole);
        }
        SDL_UpdateWindowSurface(window_);
    }

    bool stretch_pixels_to_client(window_handle handle, const uint32_t* pixels, int32_t width,
                                  int32_t height) override {
        return own(handle) && frame_ && frame_->w == width && frame_->h == height &&
               stretch_into_shared_image(reinterpret_cast<const uint8_t*>(pixels), width * 4);
    }

    void flip(window_handle handle) override { stretch_to_client(handle); }

    void pump_messages(window_handle handle) override {
        if (own(handle))
            x11_trim_input_flood(window_);
        SDL_Event event;
        while (own(handle) && SDL_PollEvent(&event)) {
            if (!for_window(event, handle))
                continue;
            message_batch batch;
            translate_sdl_event(event, input_, geometry(), batch);
            for (int i = 0; i < batch.count && own(handle); ++i)
                send(handle, batch.messages[i].message, batch.messages[i].wparam,
                     batch.messages[i].lparam);
        }
        // Destroyed by another client: closed as the user closes it.
        if (own(handle) && x11_window_lost())
            send(handle, WM_CLOSE, 0, 0);
    }

    void sleep_ms(int32_t ms) override {
        if (ms <= 0)
            std::this_thread::yield();
        else
            SDL_Delay(static_cast<Uint32>(ms));
    }

    void end_process() override {
        sound_close();  // the mixer's thread stops before the process does
        std::fflush(nullptr);  // C streams, and with them Python 2's file objects
        std::quick_exit(0);    // runs the at_quick_exit handlers: Python 3 flushes its streams
    }

    // SDL's clipboard lives in its video subsystem, which is started on first use.
    void clipboard_put(const std::string& utf8) override {
        if (video_start())
            SDL_SetClipboardText(utf8.c_str());
    }

    size_t clipboard_limit() override { return video_start() ? x11_property_limit(window_) : 0; }

    std::string clipboard_get() override {
        if (!video_start())
            return {};
        char* text = SDL_GetClipboardText();
        std::string out = text ? text : "";
        SDL_free(text);
        return out;
    }

private:
    // The whole frame surface to the whole window surface of the same format; the plan is
    // made again when the client size changes.
    void stretch_into(SDL_Surface* target) {
        if (!stretch_plan_fits(stretch_, frame_->w, frame_->h, target->w, target->h) &&
            !stretch_plan_make(stretch_, frame_->w, frame_->h, target->w, target->h))
            return;
        const bool lock = SDL_MUSTLOCK(target);
        if (lock && SDL_LockSurface(target) != 0)
            return;
        stretch_frame(stretch_, static_cast<const uint8_t*>(frame_->pixels), frame_->pitch,
                      static_cast<uint8_t*>(target->pixels), target->pitch);
        if (lock)
            SDL_UnlockSurface(target);
    }

    // Frame-sized pixels in the frame surface's format (the surface itself, or the frame
    // when its rows convert by copying) stretched into the X server's shared image for the
    // client area and put there without waiting for the server's copy (x11_images.h); false
    // where that path does not serve the window.
    bool stretch_into_shared_image(const uint8_t* source, int32_t source_pitch) {
        int width = 0, height = 0;
        SDL_GetWindowSize(window_, &width, &height);
        int32_t pitch = 0;
        uint8_t* pixels =
            x11_images_acquire(window_, width, height, frame_->format->format, pitch);
        if (!pixels)
            return false;
        if (stretch_plan_fits(stretch_, frame_->w, frame_->h, width, height) ||
            stretch_plan_make(stretch_, frame_->w, frame_->h, width, height))
            stretch_frame(stretch_, source, source_pitch, pixels, pitch);
        x11_images_put();
        return true;
    }

    // A window manager frames the window after it is mapped and only then reports the
    // frame's size; the outer size must not be measured before that.
    void await_frame() {
        if (!window_manager_running(window_))
            return;
        const Uint64 deadline = SDL_GetTicks64() + 500;
        int t = 0, l = 0, b = 0, r = 0;
        while (SDL_GetTicks64() < deadline) {
            SDL_PumpEvents();  // the frame's size arrives as an event; others stay queued
            if (SDL_GetWindowBordersSize(window_, &t, &l, &b, &r) == 0 && (t || l || b || r))
                return;
            SDL_Delay(5);
        }
    }

    bool own(window_handle handle) const {
        return window_ && handle == SDL_GetWindowID(window_);
    }

    // Events that name a window are taken only for ours.
    static bool for_window(const SDL_Event& e, window_handle handle) {
        switch (e.type) {
        case SDL_WINDOWEVENT: return e.window.windowID == handle;
        case SDL_KEYDOWN:
        case SDL_KEYUP: return e.key.windowID == handle;
        case SDL_TEXTINPUT: return e.text.windowID == handle;
        case SDL_MOUSEMOTION: return e.motion.windowID == handle;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: return e.button.windowID == handle;
        case SDL_MOUSEWHEEL: return e.wheel.windowID == handle;
        default: return true;
        }
    }

    sdl_window_geometry geometry() const {
        sdl_window_geometry g;
        if (window_) {
            SDL_GetWindowPosition(window_, &g.x, &g.y);
            SDL_GetWindowSize(window_, &g.width, &g.height);
        }
        return g;
    }

    void send(window_handle handle, uint32_t message, uint32_t wparam, uint32_t lparam) {
        if (proc_)
            proc_(handle, message, wparam, lparam);
    }

    bool video_ = false;
    SDL_Window* window_ = nullptr;
    window_proc proc_ = nullptr;
    SDL_Surface* frame_ = nullptr;
    stretch_plan stretch_;
    sdl_input_state input_;
};

}  // namespace

platform& sdl_platform() {
    static sdl_backend backend;
    return backend;
}

}  // namespace plexo
