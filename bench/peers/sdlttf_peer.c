/* sdlttf_peer.c
 * SDL_ttf from C with a glyph cache, the peer of W5: every character of the alphabet is
 * rendered once (TTF_RenderGlyph_Blended), then each line is drawn by blitting the cached
 * glyph surfaces one per character and advancing by the glyph's advance.
 * Usage: sdlttf_peer w=W5 [budget=seconds] [frame=path]
 */
#include <SDL.h>
#include <SDL_ttf.h>

#include "bench_common.h"

typedef struct {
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

static void prepare(void* p) { w5_ctx* c = p; SDL_FillRect(c->frame, NULL, BACK_COLOUR); }

static void work(void* p) {
    w5_ctx* c = p;
    const glyph_cache* g = c->cache;
    for (int i = 0; i < c->count; i++) {
        int pen = c->lines[i].x;
        for (const char* s = c->lines[i].text; *s; s++) {
            int ch = (unsigned char)*s & 0x7F;
            SDL_Rect dst = {pen + g->lead[ch], c->lines[i].y, 0, 0};
            SDL_BlitSurface(g->glyph[ch], NULL, c->frame, &dst);
            pen += g->advance[ch];
        }
    }
}

static uint32_t check(void* p) {
    SDL_Surface* f = ((w5_ctx*)p)->frame;
    return frame_crc(f->pixels, f->w, f->h, f->pitch);
}

int main(int argc, char** argv) {
    const char* w = arg_value(argc, argv, "w", "");
    const double budget = atof(arg_value(argc, argv, "budget", "1.0"));
    const char* frame_path = arg_value(argc, argv, "frame", NULL);
    if (strcmp(w, "W5") != 0) {
        fprintf(stderr, "sdlttf_peer: unknown workload '%s' (W5)\n", w);
        return 2;
    }
    const int items = batch_items(w);
    printf("texture %08x\n", texture_crc());
    if (SDL_Init(0) != 0 || TTF_Init() != 0) { fprintf(stderr, "sdlttf_peer: %s\n", SDL_GetError()); return 1; }
    TTF_Font* font = TTF_OpenFont(FONT_PATH, FONT_PX);
    if (!font) { fprintf(stderr, "sdlttf_peer: %s\n", TTF_GetError()); return 1; }

    static glyph_cache cache;
    const SDL_Color white = {(TEXT_COLOUR >> 16) & 0xFF, (TEXT_COLOUR >> 8) & 0xFF, TEXT_COLOUR & 0xFF, 255};
    for (const char* s = TEXT_ALPHABET; *s; s++) {
        int ch = (unsigned char)*s, minx, maxx, miny, maxy, adv;
        if (TTF_GlyphMetrics(font, (Uint16)ch, &minx, &maxx, &miny, &maxy, &adv) != 0) continue;
        cache.glyph[ch] = TTF_RenderGlyph_Blended(font, (Uint16)ch, white);
        cache.lead[ch] = minx < 0 ? minx : 0;
        cache.advance[ch] = adv;
    }

    w5_ctx c = {SDL_CreateRGBSurfaceWithFormat(0, FRAME_W, FRAME_H, 32, SDL_PIXELFORMAT_XRGB8888),
                &cache, make_lines(5, items), items};
    batch_job job = {prepare, work, check, &c};
    run_batches(&job, items * W5_LINE, budget);  /* items counted in characters */
    if (frame_path) frame_dump(frame_path, c.frame->pixels, FRAME_W, FRAME_H, c.frame->pitch);
    TTF_CloseFont(font);
    TTF_Quit();
    SDL_Quit();
    return 0;
}
