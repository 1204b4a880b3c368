/* sdl2_peer.c
 * SDL2 from C, the peer of four workloads:
 *   W2  one 512 x 480 colour-keyed SDL_BlitSurface (rle=1 with SDL's RLE acceleration)
 *   W3  20,000 colour-keyed 32 x 32 blits: sprites=atlas blits areas of the one texture,
 *       sprites=tiles one 32 x 32 surface per tile (rle=1 with RLE acceleration)
 *   W4  rotated 64 x 64 quads through the software renderer's SDL_RenderGeometry
 *   W8  SDL_BlitScaled of a 640 x 480 frame to a 960 x 720 window + SDL_UpdateWindowSurface
 * Usage: sdl2_peer w=W2|W3|W4|W8 [rle=0|1] [sprites=atlas|tiles] [accel=0|1] [budget=seconds]
 *                  [frame=path] [batches=N] [check=0]
 */
#include <SDL.h>
#include <SDL_syswm.h>

#include "bench_common.h"
#include "xgrab.h"

/* Runs one of four SDL drawing workloads per process. main picks the branch from w=, builds the
   surfaces and a context struct, and gives run_batches a job of callbacks that get the context
   back as a void pointer. The work callbacks hold the drawing itself; loading pixels, setting keys
   and cutting tiles come before the job starts. The check callbacks reduce the result to a CRC, of
   the frame's own pixels for W2 to W4 and of a grab from the X server for W8. */
static SDL_Surface* new_surface(int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_XRGB8888);
    if (!s) { fprintf(stderr, "sdl2_peer: %s\n", SDL_GetError()); exit(1); }
    return s;
}

/* The fill takes its stride in pixels, hence pitch / 4. The key is set last, so that later blits
   from this surface skip the pixels equal to KEY. */
static SDL_Surface* new_texture(void) {
    SDL_Surface* t = new_surface(TEX_SIZE, TEX_SIZE);
    fill_texture((uint32_t*)t->pixels, t->pitch / 4);
    SDL_SetColorKey(t, SDL_TRUE, KEY);
    return t;
}

/* Unlike the fill functions, frame_crc takes its stride in bytes, so the pitch is passed
   unchanged. */
static uint32_t surface_crc(SDL_Surface* s) { return frame_crc(s->pixels, s->w, s->h, s->pitch); }

/* ---- W2 ----------------------------------------------------------------------------- */

typedef struct { SDL_Surface* frame; SDL_Surface* tex; int count; } w2_ctx;

/* Keyed blits leave the pixels under KEY texels untouched, so the background is part of the
   checked result and has to be put back. */
static void w2_prepare(void* p) { w2_ctx* c = p; SDL_FillRect(c->frame, NULL, BACK_COLOUR); }
static void w2_work(void* p) {
    w2_ctx* c = p;
    /* The texture has more rows than the frame, so only its first FRAME_H rows are drawn. */
    SDL_Rect src = {0, 0, TEX_SIZE, FRAME_H};
    for (int i = 0; i < c->count; i++) {
        /* SDL_BlitSurface writes the clipped rectangle back into dst, so dst is built anew for
           each blit. Its width and height are ignored on input. */
        SDL_Rect dst = {W2_X, 0, 0, 0};
        SDL_BlitSurface(c->tex, &src, c->frame, &dst);
    }
}
static uint32_t w2_check(void* p) { return surface_crc(((w2_ctx*)p)->frame); }

/* ---- W3 ----------------------------------------------------------------------------- */

typedef struct {
    SDL_Surface* frame;
    SDL_Surface* tex;
    SDL_Surface* tiles[TEX_SIZE / 32][TEX_SIZE / 32];  /* NULL for sprites=atlas */
    sprite_pos* sprites;
    int count;
} w3_ctx;

static void w3_prepare(void* p) { w3_ctx* c = p; SDL_FillRect(c->frame, NULL, BACK_COLOUR); }
static void w3_work(void* p) {
    w3_ctx* c = p;
    for (int i = 0; i < c->count; i++) {
        const sprite_pos* s = &c->sprites[i];
        SDL_Rect dst = {s->x, s->y, 0, 0};
        /* u and v are texel offsets in the texture, and the table is indexed row first: u = 96, v
           = 64 picks tiles[2][3]. Both modes draw the same pixels as long as u and v are multiples
           of 32. */
        SDL_Surface* tile = c->tiles[s->v / 32][s->u / 32];
        if (tile) {
            SDL_BlitSurface(tile, NULL, c->frame, &dst);
        } else {
            SDL_Rect src = {s->u, s->v, 32, 32};
            SDL_BlitSurface(c->tex, &src, c->frame, &dst);
        }
    }
}
static uint32_t w3_check(void* p) { return surface_crc(((w3_ctx*)p)->frame); }

/* ---- W4 ----------------------------------------------------------------------------- */

typedef struct {
    /* The software renderer draws straight into this surface, which is why the check and the dump
       can read its pixels without a read-back call. */
    SDL_Surface* frame;
    SDL_Renderer* r;
    SDL_Texture* tex;
    /* Four consecutive corners per quad, so the array holds count * 4 entries. */
    quad_corner* quads;
    int count;
} w4_ctx;

static void w4_prepare(void* p) {
    w4_ctx* c = p;
    /* The fill below writes to the surface behind the renderer's back. Commands still queued must
       run first, or they would later draw over the fresh background. */
    SDL_RenderFlush(c->r);
    SDL_FillRect(c->frame, NULL, BACK_COLOUR);
}
static void w4_work(void* p) {
    w4_ctx* c = p;
    /* Two triangles sharing the diagonal from corner 0 to corner 2; this needs the corners in
       order around the quad. */
    static const int idx[6] = {0, 1, 2, 0, 2, 3};
    for (int i = 0; i < c->count; i++) {
        SDL_Vertex v[4];
        for (int k = 0; k < 4; k++) {
            const quad_corner* q = &c->quads[i * 4 + k];
            v[k].position.x = (float)q->x;
            v[k].position.y = (float)q->y;
            /* Opaque white leaves the texel colours unchanged when they are multiplied by the
               vertex colour. */
            v[k].color = (SDL_Color){255, 255, 255, 255};
            /* SDL_RenderGeometry wants texture coordinates from 0 to 1, so texel 64 of a 512-wide
               texture becomes 0.125. */
            v[k].tex_coord.x = (float)q->u / TEX_SIZE;
            v[k].tex_coord.y = (float)q->v / TEX_SIZE;
        }
        SDL_RenderGeometry(c->r, c->tex, v, 4, idx, 6);
    }
    /* Flushing within the work keeps the rasterising inside it; otherwise the check could read a
       frame that is not drawn yet. */
    SDL_RenderFlush(c->r);  /* the queued geometry is drawn here */
}
static uint32_t w4_check(void* p) { return surface_crc(((w4_ctx*)p)->frame); }

/* ---- W8 ----------------------------------------------------------------------------- */

typedef struct {
    SDL_Window* win;
    SDL_Surface* frame;
    /* X11 id of the window, or 0 as long as main has not obtained one. */
    unsigned long xid;
    int count;
} w8_ctx;

static void w8_work(void* p) {
    w8_ctx* c = p;
    for (int i = 0; i < c->count; i++) {
        SDL_PumpEvents();
        /* Fetched for each frame because window events can invalidate the surface. It belongs to
           the window and must not be freed. */
        SDL_Surface* ws = SDL_GetWindowSurface(c->win);
        /* With both rectangles NULL the whole frame is stretched over the whole window. */
        SDL_BlitScaled(c->frame, NULL, ws, NULL);
        SDL_UpdateWindowSurface(c->win);
    }
}
/* Returns 0 when the grab fails. A successful grab is tightly packed, so its stride is w * 4
   bytes, and it must be freed here. */
static uint32_t w8_check(void* p) {
    w8_ctx* c = p;
    int w = 0, h = 0;
    uint32_t* shot = xgrab_window(c->xid, &w, &h);
    if (!shot) return 0;
    uint32_t crc = frame_crc(shot, w, h, w * 4);
    free(shot);
    return crc;
}

int main(int argc, char** argv) {
    const char* w = arg_value(argc, argv, "w", "");
    const double budget = bench_budget(argc, argv);
    const char* frame_path = arg_value(argc, argv, "frame", NULL);
    const int items = batch_items(w);
    printf("texture %08x\n", texture_crc());

    if (strcmp(w, "W2") == 0) {
        /* No subsystem is needed, since blits between memory surfaces work without a video driver. */
        SDL_Init(0);
        w2_ctx c = {new_surface(FRAME_W, FRAME_H), new_texture(), items};
        SDL_SetSurfaceRLE(c.tex, atoi(arg_value(argc, argv, "rle", "1")));
        batch_job job = {w2_prepare, w2_work, w2_check, &c};
        /* One item is a blit of 512 * 480 = 245,760 pixels. */
        run_batches(&job, items * TEX_SIZE * FRAME_H, budget);  /* items counted in pixels */
        if (frame_path) frame_dump(frame_path, c.frame->pixels, FRAME_W, FRAME_H, c.frame->pitch);
    } else if (strcmp(w, "W3") == 0) {
        SDL_Init(0);
        /* Static storage starts zeroed, and sprites=atlas depends on that: w3_work takes a NULL
           tile as the sign to blit from the texture. */
        static w3_ctx c;
        c.frame = new_surface(FRAME_W, FRAME_H);
        c.tex = new_texture();
        c.sprites = make_sprites(3, items);
        c.count = items;
        const int rle = atoi(arg_value(argc, argv, "rle", "0"));
        if (strcmp(arg_value(argc, argv, "sprites", "atlas"), "tiles") == 0) {
            /* One surface per tile, as programs usually hold their sprites. */
            for (int v = 0; v < TEX_SIZE / 32; v++)
                for (int u = 0; u < TEX_SIZE / 32; u++) {
                    SDL_Surface* t = new_surface(32, 32);
                    SDL_Rect src = {u * 32, v * 32, 32, 32};
                    /* The key is off during the copy so that KEY pixels reach the tile as well.
                       Left on, they would be skipped, and the tile would show its initial black
                       there instead of being transparent. */
                    SDL_SetColorKey(c.tex, SDL_FALSE, 0);
                    SDL_BlitSurface(c.tex, &src, t, NULL);
                    SDL_SetColorKey(c.tex, SDL_TRUE, KEY);
                    /* Key and RLE flag belong to a surface and are not carried over by a blit, so
                       each tile gets its own. */
                    SDL_SetColorKey(t, SDL_TRUE, KEY);
                    SDL_SetSurfaceRLE(t, rle);
                    c.tiles[v][u] = t;
                }
        } else {
            SDL_SetSurfaceRLE(c.tex, rle);
        }
        batch_job job = {w3_prepare, w3_work, w3_check, &c};
        run_batches(&job, items, budget);
        if (frame_path) frame_dump(frame_path, c.frame->pixels, FRAME_W, FRAME_H, c.frame->pitch);
    } else if (strcmp(w, "W4") == 0) {
        SDL_Init(0);
        /* The renderer and the texture start as NULL because the renderer can only be made once
           c.frame exists. */
        w4_ctx c = {new_surface(FRAME_W, FRAME_H), NULL, NULL, make_quads(items), items};
        c.r = SDL_CreateSoftwareRenderer(c.frame);
        SDL_Surface* t = new_texture();
        /* The texture inherits the colour key as transparent alpha with blending on. A failed
           renderer also ends up as a NULL texture, so one test covers both errors. */
        c.tex = c.r ? SDL_CreateTextureFromSurface(c.r, t) : NULL;
        if (!c.tex) { fprintf(stderr, "sdl2_peer: %s\n", SDL_GetError()); return 1; }
        batch_job job = {w4_prepare, w4_work, w4_check, &c};
        run_batches(&job, items, budget);
        if (frame_path) frame_dump(frame_path, c.frame->pixels, FRAME_W, FRAME_H, c.frame->pitch);
    } else if (strcmp(w, "W8") == 0) {
        /* accel=1 (SDL's default) backs the window surface by a renderer texture, which under
         * Xvfb is OpenGL in software; accel=0 keeps it in the X11 driver's shared memory. */
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, arg_value(argc, argv, "accel", "1"));
        if (SDL_Init(SDL_INIT_VIDEO) != 0) { fprintf(stderr, "sdl2_peer: %s\n", SDL_GetError()); return 1; }
        w8_ctx c = {NULL, new_surface(FRAME_W, FRAME_H), 0, items};
        /* Multiplying before dividing keeps the 1.5 scale exact in integers: 640 * 3 / 2 = 960. */
        c.win = SDL_CreateWindow("SDL2 peer", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 FRAME_W * 3 / 2, FRAME_H * 3 / 2, 0);
        if (!c.win) { fprintf(stderr, "sdl2_peer: %s\n", SDL_GetError()); return 1; }
        fill_background((uint32_t*)c.frame->pixels, c.frame->pitch / 4);
        /* One frame is presented outside the batches, then the real count is restored. */
        c.count = 1;
        w8_work(&c);  /* the first window surface may recreate the window: its id comes after */
        c.count = items;
        SDL_SysWMinfo info;
        /* SDL_GetWindowWMInfo reads the version from the struct and fails if it is not filled in
           first. */
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(c.win, &info) && info.subsystem == SDL_SYSWM_X11)
            c.xid = (unsigned long)info.info.x11.window;
        int ww = 0, wh = 0;
        SDL_GetWindowSize(c.win, &ww, &wh);
        printf("window %dx%d\n", ww, wh);
        /* No prepare step is needed, as each pass covers the whole window with the same frame. */
        batch_job job = {NULL, w8_work, w8_check, &c};
        run_batches(&job, items, budget);
        if (frame_path && c.xid) {
            int gw = 0, gh = 0;
            uint32_t* shot = xgrab_window(c.xid, &gw, &gh);
            if (shot) frame_dump(frame_path, shot, gw, gh, gw * 4);
            free(shot);
        }
    } else {
        fprintf(stderr, "sdl2_peer: unknown workload '%s' (W2, W3, W4, W8)\n", w);
        return 2;
    }
    SDL_Quit();
    return 0;
}
