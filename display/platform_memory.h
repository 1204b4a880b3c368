// platform_memory.h
// A back end without a windowing system, for unit tests: the screen, the window's frame,
// the surface format and the outcome of each step are fields a test sets, and everything
// the display does is recorded. Messages a test posts reach the window procedure at the
// next pump; creation, showing and moving send theirs at once, as Win32 does.
#pragma once

#include <string>
#include <vector>

#include "display/platform.h"

namespace plexo {

class memory_platform final : public platform {
public:
    // Set by the test.
    int32_t screen_width = 1280;
    int32_t screen_height = 1024;
    int32_t frame_left = 0, frame_top = 0, frame_right = 0, frame_bottom = 0;
    surface_format format{true, 32, 0x00FF0000, 0x0000FF00, 0x000000FF};
    bool video_works = true;
    bool window_works = true;
    bool fullscreen_works = true;
    bool surface_works = true;
    bool lock_works = true;
    bool straight_works = false;  // stretch_pixels_to_client takes the frame
    std::vector<win_message> posted;  // delivered by the next pump_messages

    // Recorded.
    struct window_record {
        bool exists = false;
        bool shown = false;
        bool popup = false;
        bool fullscreen = false;
        bool zoom_commands = false;
        std::string title;
        int32_t x = 0, y = 0;           // client origin on the screen
        int32_t width = 0, height = 0;  // client size
    };
    window_record window;
    std::vector<uint8_t> surface;  // surface_height rows of surface_pitch bytes
    int32_t surface_width = 0;
    int32_t surface_height = 0;
    int32_t surface_pitch = 0;
    int locks = 0;
    int stretches = 0;
    std::vector<uint32_t> straight;  // the pixels the last straight stretch took
    int32_t straight_width = 0, straight_height = 0;
    int flips = 0;
    int pumps = 0;
    std::vector<int32_t> sleeps;
    int process_ends = 0;
    std::string clipboard;  // UTF-8
    size_t clipboard_limit_bytes = 0;  // what clipboard_limit reports

    bool video_start() override { return video_works; }
    void video_stop() override {}
    void screen_size(int32_t& width, int32_t& height) override;
    window_handle create_window(const std::string& title, int32_t x, int32_t y, int32_t width,
                                int32_t height, bool popup, window_proc proc) override;
    void show_window(window_handle w) override;
    void add_zoom_commands(window_handle w) override;
    void destroy_window(window_handle w) override;
    void frame_extents(window_handle w, int32_t& left, int32_t& top, int32_t& right,
                       int32_t& bottom) override;
    void set_outer_rect(window_handle w, int32_t x, int32_t y, int32_t width,
                        int32_t height) override;
    void client_size(window_handle w, int32_t& width, int32_t& height) override;
    bool enter_fullscreen(window_handle w, int32_t width, int32_t height) override;
    void leave_fullscreen(window_handle w) override;
    bool create_surface(window_handle w, int32_t width, int32_t height,
                        surface_format& format) override;
    void destroy_surface() override;
    bool lock_surface(uint8_t*& pixels, int32_t& pitch) override;
    void unlock_surface() override;
    void stretch_to_client(window_handle w) override;
    bool stretch_pixels_to_client(window_handle w, const uint32_t* pixels, int32_t width,
                                  int32_t height) override;
    void flip(window_handle w) override;
    void pump_messages(window_handle w) override;
    void sleep_ms(int32_t ms) override { sleeps.push_back(ms); }
    void end_process() override { ++process_ends; }
    void clipboard_put(const std::string& utf8) override { clipboard = utf8; }
    size_t clipboard_limit() override { return clipboard_limit_bytes; }
    std::string clipboard_get() override { return clipboard; }

    static constexpr window_handle handle = 7;

private:
    bool own(window_handle w) const { return window.exists && w == handle; }
    void send(uint32_t message, uint32_t wparam, uint32_t lparam);
    window_proc proc_ = nullptr;
};

}  // namespace plexo
