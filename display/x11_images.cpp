// x11_images.cpp
// Two MIT-SHM images per window, handed out in turn. A put records the number of its
// request; the image is free again once the server has processed that request, which Xlib
// learns from any reply, error or event that follows it — the put's own completion event
// included, whoever reads it (SDL's pump reads and drops it). Waiting for an image reads
// what the server sends, without blocking on anything else; a put that failed sends no
// completion, but its error tells the same. Kept apart like x11_frame.cpp: Xlib's macros
// stay out of the other sources.
#include "display/x11_images.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11) && defined(PLEXO_HAVE_XSHM)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#define PLEXO_X11_IMAGES 1
#else
#define PLEXO_X11_IMAGES 0
#endif

namespace plexo {

namespace {
bool images_wanted = true;
}  // namespace

void x11_images_use(bool use) {
    if (!use)
        x11_images_release();
    images_wanted = use;
}

#if PLEXO_X11_IMAGES

namespace {

struct shared_image {
    XImage* image = nullptr;
    XShmSegmentInfo segment{};
    unsigned long serial = 0;  // the request that put it last; 0: no put to wait for
};

struct images_state {
    SDL_Window* window = nullptr;  // the window the state is for
    bool refused = false;          // this window is not served: SDL's window surface is
    Display* display = nullptr;
    Window xid = 0;
    Visual* visual = nullptr;
    int depth = 0;
    int completion = 0;  // the event type of a put's completion
    GC gc = nullptr;
    int32_t width = 0, height = 0;
    uint32_t format = 0;
    shared_image images[2];
    int next = 0;       // the image the next acquire hands out
    int acquired = -1;  // the image handed out and not yet put
};
images_state state;

// A silent server this long after an unfinished put is asked for a reply instead.
constexpr int silence_ms = 100;

Bool is_completion(Display*, XEvent* e, XPointer) {
    return e->type == state.completion &&
           reinterpret_cast<XShmCompletionEvent*>(e)->drawable == state.xid;
}

// Until the server has processed the request `serial`: completions are taken off the queue
// (nothing else is), other events stay queued for SDL.
void wait_for(unsigned long& serial) {
    if (!serial)
        return;
    while (XLastKnownRequestProcessed(state.display) < serial) {
        XEvent e;
        if (XCheckIfEvent(state.display, &e, is_completion, nullptr))
            continue;  // reading it told Xlib how far the server got
        pollfd connection{ConnectionNumber(state.display), POLLIN, 0};
        if (poll(&connection, 1, silence_ms) <= 0) {
            XSync(state.display, False);  // every request processed
            break;
        }
    }
    serial = 0;
}

bool attach_failed = false;
int on_attach_error(Display*, XErrorEvent*) {
    attach_failed = true;
    return 0;
}

void free_images() {
    for (shared_image& s : state.images) {
        wait_for(s.serial);
        if (!s.image)
            continue;
        XShmDetach(state.display, &s.segment);
        s.image->data = nullptr;  // the segment's memory, not Xlib's
        XDestroyImage(s.image);
        shmdt(s.segment.shmaddr);
        s = shared_image{};
    }
    state.width = state.height = 0;
    state.next = 0;
    state.acquired = -1;
}

// Both images at this size in the window's visual, which must be `format` with 32 bits per
// pixel in this processor's byte order.
bool make_images(int32_t width, int32_t height, uint32_t format) {
    int bpp = 0;
    Uint32 red = 0, green = 0, blue = 0, alpha = 0;
    if (!SDL_PixelFormatEnumToMasks(format, &bpp, &red, &green, &blue, &alpha))
        return false;
    for (shared_image& s : state.images) {
        s.image = XShmCreateImage(state.display, state.visual, static_cast<unsigned>(state.depth),
                                  ZPixmap, nullptr, &s.segment, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height));
        if (!s.image)
            return false;
        const XImage& i = *s.image;
        if (i.bits_per_pixel != 32 || i.byte_order != LSBFirst || i.red_mask != red ||
            i.green_mask != green || i.blue_mask != blue) {
            XDestroyImage(s.image);
            s.image = nullptr;
            return false;
        }
        s.segment.shmid = shmget(IPC_PRIVATE, static_cast<size_t>(i.bytes_per_line) * height,
                                 IPC_CREAT | 0600);
        s.segment.shmaddr = s.segment.shmid < 0 ? reinterpret_cast<char*>(-1)
                                                : static_cast<char*>(shmat(s.segment.shmid, nullptr, 0));
        if (s.segment.shmaddr == reinterpret_cast<char*>(-1)) {
            if (s.segment.shmid >= 0)
                shmctl(s.segment.shmid, IPC_RMID, nullptr);
            XDestroyImage(s.image);
            s.image = nullptr;
            return false;
        }
        s.image->data = s.segment.shmaddr;
        s.segment.readOnly = False;
        // A server on another machine cannot attach the segment: its error comes back here.
        attach_failed = false;
        XSync(state.display, False);
        auto previous = XSetErrorHandler(on_attach_error);
        const bool sent = XShmAttach(state.display, &s.segment);
        XSync(state.display, False);
        XSetErrorHandler(previous);
        shmctl(s.segment.shmid, IPC_RMID, nullptr);  // gone once both sides detach
        if (!sent || attach_failed) {
            s.image->data = nullptr;
            XDestroyImage(s.image);
            shmdt(s.segment.shmaddr);
            s = shared_image{};
            return false;
        }
    }
    state.width = width;
    state.height = height;
    state.format = format;
    return true;
}

// The window's display and visual, and whether its server offers shared images.
bool open_for(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    state.display = info.info.x11.display;
    state.xid = info.info.x11.window;
    if (!state.display || !XShmQueryExtension(state.display))
        return false;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(state.display, state.xid, &attributes))
        return false;
    state.visual = attributes.visual;
    state.depth = attributes.depth;
    state.completion = XShmGetEventBase(state.display) + ShmCompletion;
    state.gc = XCreateGC(state.display, state.xid, 0, nullptr);
    return state.gc != nullptr;
}

}  // namespace

uint8_t* x11_images_acquire(SDL_Window* window, int32_t width, int32_t height, uint32_t format,
                            int32_t& pitch) {
    if (!images_wanted || !window || width <= 0 || height <= 0)
        return nullptr;
    if (state.window != window) {
        x11_images_release();
        state.window = window;
        state.refused = !open_for(window);
    }
    if (state.refused)
        return nullptr;
    if (width != state.width || height != state.height || format != state.format) {
        free_images();
        if (!make_images(width, height, format)) {
            free_images();
            state.refused = true;
            return nullptr;
        }
    }
    shared_image& s = state.images[state.next];
    wait_for(s.serial);
    state.acquired = state.next;
    pitch = s.image->bytes_per_line;
    return reinterpret_cast<uint8_t*>(s.image->data);
}

void x11_images_put() {
    if (state.acquired < 0)
        return;
    shared_image& s = state.images[state.acquired];
    s.serial = NextRequest(state.display);
    XShmPutImage(state.display, state.xid, state.gc, s.image, 0, 0, 0, 0,
                 static_cast<unsigned>(state.width), static_cast<unsigned>(state.height), True);
    XFlush(state.display);
    state.next = 1 - state.acquired;
    state.acquired = -1;
}

void x11_images_finish() {
    for (shared_image& s : state.images)
        wait_for(s.serial);
}

void x11_images_release() {
    if (!state.window)
        return;
    if (state.display) {
        free_images();
        if (state.gc)
            XFreeGC(state.display, state.gc);
    }
    state = images_state{};
}

#else

uint8_t* x11_images_acquire(SDL_Window*, int32_t, int32_t, uint32_t, int32_t&) { return nullptr; }
void x11_images_put() {}
void x11_images_finish() {}
void x11_images_release() {}

#endif

}  // namespace plexo
