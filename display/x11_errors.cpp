// x11_errors.cpp
// X protocol errors arrive asynchronously, often at the XSync after a request that failed.
// Xlib's default handler prints them and ends the process with status 1, skipping every
// tear-down of the program and every `finally` of the script. Here:
//   - an error naming the watched window (BadWindow, BadDrawable) means another client
//     destroyed it: the window is marked lost, and the back end closes it as the user would;
//   - any other error is written on standard error once per kind and request, and the
//     program goes on (the failed request has no effect).
// Kept apart like x11_frame.cpp: Xlib's macros stay out of the other sources.
#include "display/x11_errors.h"

#include <SDL_syswm.h>

#include <bitset>
#include <cstdio>
#include <cstring>

#if defined(SDL_VIDEO_DRIVER_X11) && defined(PLEXO_HAVE_X11)
#include <X11/Xlib.h>
#define PLEXO_X11_ERRORS 1
#else
#define PLEXO_X11_ERRORS 0
#endif

namespace plexo {

#if PLEXO_X11_ERRORS

namespace {

unsigned long watched = 0;  // the XID of the watched window; 0 for none
bool lost = false;
std::bitset<256 * 256> reported;  // (error code, major request code) pairs written once

Display* display_of(SDL_Window* window, Window* xid) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    if (xid)
        *xid = info.info.x11.window;
    return info.info.x11.display;
}

bool on_x11() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "x11") == 0;
}

int on_error(Display* display, XErrorEvent* e) {
    if ((e->error_code == BadWindow || e->error_code == BadDrawable) && watched != 0 &&
        e->resourceid == watched) {
        lost = true;
        return 0;
    }
    const size_t key = e->error_code * 256u + e->request_code;
    if (!reported.test(key)) {
        reported.set(key);
        char text[128] = "";
        XGetErrorText(display, e->error_code, text, sizeof text);
        std::fprintf(stderr, "plexo: X error ignored: %s (request %u.%u, resource 0x%lx)\n", text,
                     static_cast<unsigned>(e->request_code),
                     static_cast<unsigned>(e->minor_code), e->resourceid);
    }
    return 0;
}

}  // namespace

void x11_errors_install() {
    if (on_x11())
        XSetErrorHandler(on_error);
}

void x11_errors_watch(SDL_Window* window) {
    Window xid = 0;
    watched = display_of(window, &xid) ? xid : 0;
    lost = false;
}

bool x11_window_lost() { return lost; }

size_t x11_property_limit(SDL_Window* window) {
    if (!on_x11())
        return 0;
    // The limit is the server's; without a window of ours, ask it on a connection of our own
    // (once: it does not change while the server runs).
    static long asked_words = -1;
    long words = 0;
    if (Display* display = display_of(window, nullptr)) {
        words = XExtendedMaxRequestSize(display);
        if (words == 0)
            words = XMaxRequestSize(display);
    } else {
        if (asked_words < 0) {
            asked_words = 0;
            if (Display* own = XOpenDisplay(nullptr)) {
                asked_words = XExtendedMaxRequestSize(own);
                if (asked_words == 0)
                    asked_words = XMaxRequestSize(own);
                XCloseDisplay(own);
            }
        }
        words = asked_words;
    }
    // A ChangeProperty request is 6 words of header, 7 as a big request; the text follows.
    constexpr long header_words = 7;
    return words > header_words ? static_cast<size_t>(words - header_words) * 4 : 0;
}

#else

void x11_errors_install() {}
void x11_errors_watch(SDL_Window*) {}
bool x11_window_lost() { return false; }
size_t x11_property_limit(SDL_Window*) { return 0; }

#endif

}  // namespace plexo
