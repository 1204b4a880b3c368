// x11_flood.cpp
// For every key event SDL scans the whole of Xlib's event queue (XCheckIfEvent) to tell an
// auto-repeat from a real release, so a pump that finds N events queued takes time in N²:
// 100,000 queued key presses kept one flipbuffer busy for minutes. Before SDL pumps, the
// waiting events are read off the connection, and the oldest input events are dropped
// beyond what the 255-message input ring could still show; every other event (exposure,
// focus, configuration, client messages, selections) stays, in order. The reading goes on
// while the server keeps handing over more, so one pump costs time linear in the flood.
// Kept apart like x11_frame.cpp: Xlib's macros stay out of the other sources.
#include "display/x11_flood.h"

#include <SDL_syswm.h>
#include <poll.h>

#include <vector>
#include <cstdio>
#include <cstdlib>

#if defined(SDL_VIDEO_DRIVER_X11) && defined(PLEXO_HAVE_X11)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#define PLEXO_X11_FLOOD 1
#else
#define PLEXO_X11_FLOOD 0
#endif

namespace plexo {

#if PLEXO_X11_FLOOD

namespace {

// Each kept input event becomes at least one message of the ring's 255: 1024 keeps more
// than the ring can show.
constexpr size_t keep_input = 1024;
constexpr size_t trim_above = 2048;  // held events before a cut
constexpr int max_rounds = 4096;  // against a flood that never ends: about a million events
// More events than a frame of ordinary input brings at once: the start of a flood; it goes
// on while each read of the connection brings at least flood_piece more.
constexpr int flood_start = 128;
constexpr int flood_piece = 64;
constexpr int flood_wait_ms = 2;

// Key, button and motion events, but those of modifier keys: a dropped Shift press would
// leave SDL's modifier state wrong for the keys that follow.
bool droppable(XEvent& e) {
    switch (e.type) {
    case KeyPress:
    case KeyRelease: return !IsModifierKey(XLookupKeysym(&e.xkey, 0));
    case ButtonPress:
    case ButtonRelease:
    case MotionNotify: return true;
    default: return false;
    }
}

// Drops the oldest droppable events of `held` beyond the newest keep_input.
size_t trim(std::vector<XEvent>& held) {
    size_t newer_input = 0, kept = held.size();
    std::vector<bool> keep(held.size(), true);
    for (size_t i = held.size(); i-- > 0;)
        if (droppable(held[i]) && ++newer_input > keep_input) {
            keep[i] = false;
            --kept;
        }
    size_t out = 0;
    for (size_t i = 0; i < held.size(); ++i)
        if (keep[i])
            held[out++] = held[i];
    const size_t dropped = held.size() - out;
    held.resize(out);
    return dropped;
}

}  // namespace

size_t x11_trim_input_flood(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return 0;
    Display* display = info.info.x11.display;
    if (XEventsQueued(display, QueuedAfterReading) <= flood_start)
        return 0;
    // Xlib reads more from the connection only once its queue is empty: the events are held
    // here, cut down as they come, and put back when the server has no more.
    std::vector<XEvent> held;
    size_t dropped = 0;
    for (int round = 0; round < max_rounds; ++round) {
        int waiting = XEventsQueued(display, QueuedAfterReading);
        if (waiting == 0) {
            // The server hands a flood over piece by piece, as the connection is read: a
            // moment's wait tells a flood that goes on from one that is over.
            pollfd connection{ConnectionNumber(display), POLLIN, 0};
            if (poll(&connection, 1, flood_wait_ms) <= 0)
                break;
            continue;
        }
        const bool heavy = waiting >= flood_piece;
        for (; waiting > 0; --waiting) {
            held.emplace_back();
            XNextEvent(display, &held.back());
        }
        if (held.size() > trim_above)
            dropped += trim(held);
        if (!heavy)
            break;  // what still trickles in is ordinary input: SDL takes it as it comes
    }
    dropped += trim(held);
    // XPutBackEvent puts an event at the head of the queue: newest first.
    for (size_t i = held.size(); i-- > 0;)
        XPutBackEvent(display, &held[i]);
    return dropped;
}

#else

size_t x11_trim_input_flood(SDL_Window*) { return 0; }

#endif

}  // namespace plexo
