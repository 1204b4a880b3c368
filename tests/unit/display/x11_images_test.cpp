// The window on a real X server (the tests run under Xvfb): frames presented into the
// zoomed window through the server's shared images, and through SDL's window surface with
// the images switched off, read back from the server and held against the plain stretch of
// the frame, pixel for pixel; a new window size makes the images again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "display/display.h"
#include "display/messages.h"
#include "display/platform.h"
#include "display/stretch.h"
#include "display/x11_images.h"

// Xlib last: its macros (None, Bool, Status) would break the headers above.
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace plexo {
namespace {

constexpr int32_t frame_width = 160, frame_height = 120;

SDL_Window* sdl_window() { return SDL_GetWindowFromID(display_window()); }

// The client area as the server holds it, 0x00RRGGBB per pixel.
std::vector<uint32_t> window_pixels(int& width, int& height) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(sdl_window(), &info) || info.subsystem != SDL_SYSWM_X11)
        return {};
    Display* display = info.info.x11.display;
    XSync(display, False);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, info.info.x11.window, &attributes);
    width = attributes.width;
    height = attributes.height;
    XImage* image = XGetImage(display, info.info.x11.window, 0, 0, width, height, AllPlanes,
                              ZPixmap);
    if (!image)
        return {};
    std::vector<uint32_t> out(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out[static_cast<size_t>(y) * width + x] = XGetPixel(image, x, y) & 0xFFFFFF;
    XDestroyImage(image);
    return out;
}

class x11_window : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "no X display";
        display_set_platform(nullptr);
        display_module_start();
        if (!display_open("plexo-x11-images", frame_width, frame_height))
            GTEST_SKIP() << "no window on the X display";
        const char* driver = SDL_GetCurrentVideoDriver();
        if (!driver || std::string(driver) != "x11")
            GTEST_SKIP() << "SDL's video driver is not x11";
    }
    void TearDown() override {
        x11_images_use(true);
        display_module_stop();
    }

    // Presents until the client area has the size the zoom asked for (without a window
    // manager the server grants it at once, SDL learns it from the next events).
    // Whether the window's pixels are the plain stretch of frame.
    static bool shown_matches(const std::vector<uint32_t>& shown, int width, int height,
                              const std::vector<uint32_t>& frame) {
        if (shown.size() != static_cast<size_t>(width) * height) return false;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
                if (shown[static_cast<size_t>(y) * width + x] !=
                    frame[static_cast<size_t>(stretch_source_index(y, frame_height, height)) * frame_width +
                          stretch_source_index(x, frame_width, width)])
                    return false;
        return true;
    }

    bool present_at(const std::vector<uint32_t>& frame, int32_t width, int32_t height) {
        for (int i = 0; i < 200; ++i) {
            display_present(frame.data());
            int w = 0, h = 0;
            SDL_GetWindowSize(sdl_window(), &w, &h);
            if (w == width && h == height) {
                display_present(frame.data());
                return true;
            }
            SDL_Delay(5);
        }
        return false;
    }
};

TEST_F(x11_window, SharedImagesAndSdlsSurfaceShowThePlainStretchOfEveryFrame) {
    std::mt19937 random(915);
    struct zoom_case {
        uint32_t command;
        int32_t width, height;
    };
    // Zoom C, A, B: 3/2, 1/2 and 1 times the frame (no window manager: no frame around).
    const zoom_case zooms[] = {{zoom_c_command, 240, 180}, {zoom_a_command, 80, 60},
                               {zoom_b_command, 160, 120}};
    for (const bool shared : {true, false}) {
        x11_images_use(shared);
        for (const zoom_case& z : zooms) {
            SCOPED_TRACE(::testing::Message() << (shared ? "shared images" : "SDL's surface")
                                              << ", client " << z.width << "x" << z.height);
            std::vector<uint32_t> frame(static_cast<size_t>(frame_width) * frame_height);
            for (uint32_t& p : frame)
                p = random() & 0xFFFFFF;
            display_window_proc(display_window(), WM_SYSCOMMAND, z.command, 0);
            ASSERT_TRUE(present_at(frame, z.width, z.height));
            int width = 0, height = 0;
            // A loaded server may finish a resize after the first put: the frame is presented
            // again until the window shows it, and what it shows at the end is held to it.
            std::vector<uint32_t> shown;
            for (int attempt = 0; attempt < 20; ++attempt) {
                shown = window_pixels(width, height);
                if (shown_matches(shown, width, height, frame)) break;
                SDL_Delay(10);
                display_present(frame.data());
            }
            ASSERT_EQ(width, z.width);
            ASSERT_EQ(height, z.height);
            ASSERT_EQ(shown.size(), static_cast<size_t>(width) * height);
            int bad = 0;
            for (int32_t y = 0; y < height && bad < 5; ++y)
                for (int32_t x = 0; x < width && bad < 5; ++x) {
                    const int32_t sx = stretch_source_index(x, frame_width, width);
                    const int32_t sy = stretch_source_index(y, frame_height, height);
                    if (shown[static_cast<size_t>(y) * width + x] !=
                        frame[static_cast<size_t>(sy) * frame_width + sx]) {
                        ADD_FAILURE() << "window pixel (" << x << ", " << y
                                      << ") is not frame pixel (" << sx << ", " << sy << ")";
                        ++bad;
                    }
                }
        }
    }
    // The server offers the images here, so the first pass used them.
    x11_images_use(true);
    int32_t pitch = 0;
    EXPECT_NE(x11_images_acquire(sdl_window(), 8, 8, SDL_GetWindowPixelFormat(sdl_window()), pitch),
              nullptr);
    EXPECT_GE(pitch, 32);
    x11_images_release();
}

}  // namespace
}  // namespace plexo
