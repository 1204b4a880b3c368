// x11_frame.cpp
// Whether a window manager runs on the window's X display. Only then does the window get a
// frame, whose size the manager announces some time after the window is shown; without one
// there is nothing to wait for. Kept apart: Xlib's macros stay out of the other sources.
#include "display/x11_frame.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11) && defined(PLEXO_HAVE_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#endif

namespace plexo {

bool window_manager_running(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11) && defined(PLEXO_HAVE_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    Display* display = info.info.x11.display;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool announced =
        XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                           &type, &format, &count, &after, &data) == Success &&
        count == 1;
    if (data)
        XFree(data);
    return announced;
#else
    (void)window;
    return false;
#endif
}

}  // namespace plexo
