/* xgrab.h
 * A screenshot of one X window (what the X server shows, not what the program meant to
 * show), for the presentation workload under Xvfb. Shared by the SDL2 peer and Plexo's
 * presentation driver so that both are read back the same way.
 */
#ifndef XGRAB_H
#define XGRAB_H

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdint.h>
#include <stdlib.h>

/* Returns malloc'ed w x h words 0x00RRGGBB, or NULL. */
static inline uint32_t* xgrab_window(unsigned long xid, int* w, int* h) {
    Display* d = XOpenDisplay(NULL);
    if (!d) return NULL;
    XWindowAttributes a;
    uint32_t* out = NULL;
    if (XGetWindowAttributes(d, (Window)xid, &a) && a.width > 0 && a.height > 0) {
        XImage* im = XGetImage(d, (Window)xid, 0, 0, (unsigned)a.width, (unsigned)a.height,
                               AllPlanes, ZPixmap);
        if (im) {
            out = (uint32_t*)malloc((size_t)a.width * (size_t)a.height * 4);
            unsigned long rm = im->red_mask, gm = im->green_mask, bm = im->blue_mask;
            int rs = __builtin_ctzl(rm), gs = __builtin_ctzl(gm), bs = __builtin_ctzl(bm);
            for (int y = 0; y < a.height; y++)
                for (int x = 0; x < a.width; x++) {
                    unsigned long p = XGetPixel(im, x, y);
                    uint32_t r = (uint32_t)((p & rm) >> rs) & 0xFF;
                    uint32_t g = (uint32_t)((p & gm) >> gs) & 0xFF;
                    uint32_t b = (uint32_t)((p & bm) >> bs) & 0xFF;
                    out[(size_t)y * a.width + x] = r << 16 | g << 8 | b;
                }
            *w = a.width;
            *h = a.height;
            XDestroyImage(im);
        }
    }
    XCloseDisplay(d);
    return out;
}

#endif /* XGRAB_H */
