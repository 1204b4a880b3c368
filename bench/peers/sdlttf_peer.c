/* sdlttf_peer.c
 * SDL2 and SDL_ttf from C with a glyph cache: every character of the alphabet is rendered
 * once (TTF_RenderGlyph_Blended), then each line is drawn by blitting the cached glyph
 * surfaces one per character and advancing by the glyph's advance. The peer of
 *   W5  2,000 lines of 40 characters
 *   W6  the typical frame: background blit, colour-keyed RLE tile blits for the sprites,
 *       the panels as translucent surfaces blended over the frame, the lines as above;
 *       size=WxH scales the scene, present=1 shows every frame in a window 1.5 x its size
 *       (SDL_BlitScaled + SDL_UpdateWindowSurface, framebuffer acceleration off, SDL's
 *       faster choice under Xvfb)
 * Usage: sdlttf_peer w=W5|W6 [size=WxH] [present=0|1] [budget=seconds] [frame=path]
 *                    [batches=N] [check=0]
 */
#include <SDL.h>
#include <SDL_ttf.h>

#include "bench_common.h"

/* Draws cached text, alone for W5 or on top of a composed scene for W6. main renders the glyphs
   into one static cache before either workload starts, and draw_lines only reads it, so no font
   rendering happens while lines are drawn. W5 runs from main with a prepare step that clears the
   frame; run_w6 builds its surfaces first and needs no such step, since each frame begins by
   covering the old one. Both pass their context through run_batches to the callbacks and are
   checked by a CRC of the frame. */
typedef struct {
    /* Indexed by character code. Codes that main does not fill stay NULL with a zero advance, so
       they draw nothing and do not move the pen. */
    SDL_Surface* glyph[128];
    int lead[128];     /* where the glyph surface starts relative to the pen (min(0, minx)) */
    int advance[128];
} glyph_cache;

typedef struct {
    SDL_Surface* frame;
    glyph_cache* cache;
    bench_line* lines;
    int count;
} w5_ctx;

/* Each character of a line is blitted at the same y, and the pen moves by the advance alone,
   without kerning between pairs. */
static void draw_lines(SDL_Surface* frame, const glyph_cache* g, const bench_line* lines, int count) {
    for (int i = 0; i < count; i++) {
        int pen = lines[i].x;
        for (const char* s = lines[i].text; *s; s++) {
            /* The mask keeps the index within the 128 entries whatever the byte is: 0xC1 becomes
               0x41, the entry of 'A'. */
            int ch = (unsigned char)*s & 0x7F;
            /* A glyph reaching left of the pen is shifted by its negative lead: with pen 100 and
               lead -2 it is blitted at x = 98. The pen itself does not take the shift. */
            SDL_Rect dst = {pen + g->lead[ch], lines[i].y, 0, 0};
            SDL_BlitSurface(g->glyph[ch], NULL, frame, &dst);
            pen += g->advance[ch];
        }
    }
}

/* The glyph edges are blended with what lies below, so drawing the same lines again without this
   fill would darken or brighten the edges and change the CRC. */
static void prepare(void* p) { w5_ctx* c = p; SDL_FillRect(c->frame, NULL, BACK_COLOUR); }

static void work(void* p) {
    w5_ctx* c = p;
    draw_lines(c->frame, c->cache, c->lines, c->count);
}

static uint32_t check(void* p) {
    SDL_Surface* f = ((w5_ctx*)p)->frame;
    return frame_crc(f->pixels, f->w, f->h, f->pitch);
}

/* ---- W6 ----------------------------------------------------------------------------- */

typedef struct {
    SDL_Surface* frame;
    SDL_Surface* back;
    /* Indexed row first: the tile at texel (u, v) is tiles[v / 32][u / 32]. */
    SDL_Surface* tiles[TEX_SIZE / 32][TEX_SIZE / 32];
    SDL_Surface* panel[2];
    SDL_Window* win;   /* NULL without present=1 */
    glyph_cache* cache;
    w6_scene scene;
} w6_ctx;

/* Ends the program on failure, so callers use the result without a test. The format has no alpha
   channel. */
static SDL_Surface* new_surface(int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_XRGB8888);
    if (!s) { fprintf(stderr, "sdlttf_peer: %s\n", SDL_GetError()); exit(1); }
    return s;
}

/* Paints from back to front: background, sprites, panels, text. The order matters because the
   panels and the glyphs blend with the pixels already in the frame. */
static void w6_work(void* p) {
    w6_ctx* c = p;
    const w6_scene* s = &c->scene;
    for (int f = 0; f < s->frames; f++) {
        /* This copy covers the entire frame, so nothing of the previous one survives and no
           clearing is needed. */
        SDL_BlitSurface(c->back, NULL, c->frame, NULL);
        for (int i = 0; i < s->sprite_count; i++) {
            const sprite_pos* sp = &s->sprites[i];
            SDL_Rect dst = {sp->x, sp->y, 0, 0};
            SDL_BlitSurface(c->tiles[sp->v / 32][sp->u / 32], NULL, c->frame, &dst);
        }
        for (int i = 0; i < 2; i++) {
            SDL_Rect dst = {s->windows[i][0], s->windows[i][1], 0, 0};
            SDL_BlitSurface(c->panel[i], NULL, c->frame, &dst);
        }
        draw_lines(c->frame, c->cache, s->lines, s->line_count);
        /* Presentation is part of each frame's work when a window exists; otherwise the frame
           stays in memory. */
        if (c->win) {
            SDL_PumpEvents();
            SDL_Surface* ws = SDL_GetWindowSurface(c->win);
            SDL_BlitScaled(c->frame, NULL, ws, NULL);
            SDL_UpdateWindowSurface(c->win);
        }
    }
}

static uint32_t w6_check(void* p) {
    SDL_Surface* f = ((w6_ctx*)p)->frame;
    return frame_crc(f->pixels, f->w, f->h, f->pitch);
}

/* Returns the exit status for main, 0 or 1. The cache is borrowed and must already be filled. */
static int run_w6(int argc, char** argv, double budget, const char* frame_path, glyph_cache* cache) {
    /* Static storage leaves win NULL unless present=1 creates a window, and w6_work relies on
       this. */
    static w6_ctx c;
    int fw, fh;
    parse_size(arg_value(argc, argv, "size", NULL), &fw, &fh);
    c.scene = make_w6_scene(fw, fh);
    c.cache = cache;
    c.frame = new_surface(fw, fh);
    c.back = new_surface(fw, fh);
    fill_background_sized((uint32_t*)c.back->pixels, c.back->pitch / 4, fw, fh);
    SDL_Surface* tex = new_surface(TEX_SIZE, TEX_SIZE);
    fill_texture((uint32_t*)tex->pixels, tex->pitch / 4);
    for (int v = 0; v < TEX_SIZE / 32; v++)
        for (int u = 0; u < TEX_SIZE / 32; u++) {
            SDL_Surface* t = new_surface(32, 32);
            SDL_Rect src = {u * 32, v * 32, 32, 32};
            /* tex has no colour key, so KEY pixels are copied into the tile like any others. They
               turn transparent only when the key is set on the tile below. */
            SDL_BlitSurface(tex, &src, t, NULL);
            SDL_SetColorKey(t, SDL_TRUE, KEY);
            SDL_SetSurfaceRLE(t, 1);
            c.tiles[v][u] = t;
        }
    for (int i = 0; i < 2; i++) {
        /* Entries 2 and 3 of a window count steps of 8 pixels, and 8 more are added: a value of 20
           gives 168 pixels. */
        const int pw = 8 * c.scene.windows[i][2] + 8, ph = 8 * c.scene.windows[i][3] + 8;
        /* An alpha channel is needed here, unlike in the other surfaces, because the translucency
           is stored in the pixels. */
        c.panel[i] = SDL_CreateRGBSurfaceWithFormat(0, pw, ph, 32, SDL_PIXELFORMAT_ARGB8888);
        /* SDL_FillRect stores the alpha without blending. At 160 of 255, a blit later mixes about
           63% panel with 37% frame. */
        SDL_FillRect(c.panel[i], NULL, SDL_MapRGBA(c.panel[i]->format, 40, 60, 110, 160));
        SDL_SetSurfaceBlendMode(c.panel[i], SDL_BLENDMODE_BLEND);
    }
    if (strcmp(arg_value(argc, argv, "present", "0"), "1") == 0) {
        /* The hint must be set before the first SDL_GetWindowSurface, where SDL chooses how the
           window surface is backed. */
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        /* main has called SDL_Init(0), which starts no video, so the subsystem is added only when
           a window is wanted. */
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) { fprintf(stderr, "sdlttf_peer: %s\n", SDL_GetError()); return 1; }
        c.win = SDL_CreateWindow("SDL2 peer", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                 fw * 3 / 2, fh * 3 / 2, 0);
        if (!c.win) { fprintf(stderr, "sdlttf_peer: %s\n", SDL_GetError()); return 1; }
        SDL_GetWindowSurface(c.win);  /* the first window surface may recreate the window */
        int ww = 0, wh = 0;
        SDL_GetWindowSize(c.win, &ww, &wh);
        printf("window %dx%d\n", ww, wh);
    }
    batch_job job = {NULL, w6_work, w6_check, &c};
    /* The count given to the harness is in frames, matching the loop in w6_work. */
    run_batches(&job, c.scene.frames, budget);
    if (frame_path) frame_dump(frame_path, c.frame->pixels, fw, fh, c.frame->pitch);
    return 0;
}

int main(int argc, char** argv) {
    const char* w = arg_value(argc, argv, "w", "");
    const double budget = bench_budget(argc, argv);
    const char* frame_path = arg_value(argc, argv, "frame", NULL);
    if (strcmp(w, "W5") != 0 && strcmp(w, "W6") != 0) {
        fprintf(stderr, "sdlttf_peer: unknown workload '%s' (W5, W6)\n", w);
        return 2;
    }
    const int items = batch_items(w);
    printf("texture %08x\n", texture_crc());
    if (SDL_Init(0) != 0 || TTF_Init() != 0) { fprintf(stderr, "sdlttf_peer: %s\n", SDL_GetError()); return 1; }
    TTF_Font* font = TTF_OpenFont(FONT_PATH, FONT_PX);
    if (!font) { fprintf(stderr, "sdlttf_peer: %s\n", TTF_GetError()); return 1; }

    static glyph_cache cache;
    /* Unpacks a 0x00RRGGBB word: 0x00C08040 would give 192, 128, 64. */
    const SDL_Color white = {(TEXT_COLOUR >> 16) & 0xFF, (TEXT_COLOUR >> 8) & 0xFF, TEXT_COLOUR & 0xFF, 255};
    for (const char* s = TEXT_ALPHABET; *s; s++) {
        /* The code is used as an index without a mask, so TEXT_ALPHABET must hold only characters
           below 128. */
        int ch = (unsigned char)*s, minx, maxx, miny, maxy, adv;
        if (TTF_GlyphMetrics(font, (Uint16)ch, &minx, &maxx, &miny, &maxy, &adv) != 0) continue;
        cache.glyph[ch] = TTF_RenderGlyph_Blended(font, (Uint16)ch, white);
        /* Only a negative minx is kept; for a positive one the lead is 0. */
        cache.lead[ch] = minx < 0 ? minx : 0;
        cache.advance[ch] = adv;
    }

    int status = 0;
    if (strcmp(w, "W6") == 0) {
        status = run_w6(argc, argv, budget, frame_path, &cache);
    } else {
        w5_ctx c = {SDL_CreateRGBSurfaceWithFormat(0, FRAME_W, FRAME_H, 32, SDL_PIXELFORMAT_XRGB8888),
                    &cache, make_lines(5, items), items};
        batch_job job = {prepare, work, check, &c};
        /* 2,000 lines of 40 characters count as 80,000 items. */
        run_batches(&job, items * W5_LINE, budget);  /* items counted in characters */
        if (frame_path) frame_dump(frame_path, c.frame->pixels, FRAME_W, FRAME_H, c.frame->pitch);
    }
    /* A failed W6 run also passes through here, since its status is returned only after the
       clean-up. The font has to be closed before TTF_Quit. */
    TTF_CloseFont(font);
    TTF_Quit();
    SDL_Quit();
    return status;
}
