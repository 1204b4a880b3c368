/* probe.c
 * The benchmark's frame probe, built as "shader.dll": two external span routines that a
 * workload script registers through init_plexo's exshaders and calls with a 1 x 1 sprite.
 * They read the buffers that the draw's context designates and write nothing to them:
 *   bench_crc      prints "crc <CRC-32>" of the frame (little-endian words, top byte masked)
 *   bench_dump     writes the frame to "bench_frame.raw" in the working directory
 *   bench_texcrc   prints "texture <CRC-32>" of the draw's 512 x 512 texture
 *   bench_zoom     makes the program's window 1.5 x the frame's size (prints "zoom WxH"),
 *                  through the SDL already loaded in the process, as a user resizing it would
 * This is how scripts, which have no method that reads pixels back, show that their timed
 * loops drew what they claim.
 */
#define _GNU_SOURCE /* RTLD_DEFAULT */
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <zlib.h>

#include "plexo_span.h"

#define PROBE_EXPORT __attribute__((visibility("default")))

/* The frame the draw writes into; NULL when the slot designates nothing. */
static const uint32_t* probe_frame(const plexo_context* ctx, int* w, int* h) {
    const plexo_buffer* b = &ctx->buffer[PLEXO_VARY_TARGET];
    *w = ctx->frame_width;
    *h = ctx->frame_height;
    if (!b->data || *w <= 0 || *h <= 0 || b->size < (int64_t)*w * *h * 4) return NULL;
    return (const uint32_t*)b->data;
}

/* Copies row y, top byte masked. */
static void masked_row(const uint32_t* frame, int w, int y, uint32_t* row) {
    for (int x = 0; x < w; x++) row[x] = frame[(size_t)y * w + x] & 0x00FFFFFFu;
}

static void print_crc(const char* label, const uint32_t* pixels, int w, int h) {
    if (!pixels) { printf("%s none\n", label); fflush(stdout); return; }
    uint32_t* row = malloc((size_t)w * 4);
    uLong c = crc32(0L, Z_NULL, 0);
    for (int y = 0; y < h; y++) {
        masked_row(pixels, w, y, row);
        c = crc32(c, (const Bytef*)row, (uInt)w * 4);
    }
    free(row);
    printf("%s %08lx\n", label, (unsigned long)c);
    fflush(stdout);
}

PROBE_EXPORT void bench_crc(const plexo_span* span, plexo_context* ctx) {
    (void)span;
    int w, h;
    const uint32_t* f = probe_frame(ctx, &w, &h);
    print_crc("crc", f, w, h);
}

PROBE_EXPORT void bench_texcrc(const plexo_span* span, plexo_context* ctx) {
    (void)span;
    const plexo_buffer* b = &ctx->buffer[PLEXO_VARY_TEXTURE];
    const int n = 512;
    const int ok = b->data && b->size >= (int64_t)n * n * 4;
    print_crc("texture", ok ? (const uint32_t*)b->data : NULL, n, n);
}

PROBE_EXPORT void bench_dump(const plexo_span* span, plexo_context* ctx) {
    (void)span;
    int w, h;
    const uint32_t* f = probe_frame(ctx, &w, &h);
    FILE* out = f ? fopen("bench_frame.raw", "wb") : NULL;
    if (!out) { printf("frame none\n"); fflush(stdout); return; }
    uint32_t head[3] = {0x46584C50u /* "PLXF" */, (uint32_t)w, (uint32_t)h};
    fwrite(head, 4, 3, out);
    uint32_t* row = malloc((size_t)w * 4);
    for (int y = 0; y < h; y++) {
        masked_row(f, w, y, row);
        fwrite(row, 4, (size_t)w, out);
    }
    free(row);
    fclose(out);
    printf("frame bench_frame.raw\n");
    fflush(stdout);
}

PROBE_EXPORT void bench_zoom(const plexo_span* span, plexo_context* ctx) {
    (void)span;
    typedef void* (*window_from_id)(uint32_t);
    typedef void (*set_size)(void*, int, int);
    typedef void (*get_size)(void*, int*, int*);
    window_from_id from_id = (window_from_id)dlsym(RTLD_DEFAULT, "SDL_GetWindowFromID");
    set_size set = (set_size)dlsym(RTLD_DEFAULT, "SDL_SetWindowSize");
    get_size get = (get_size)dlsym(RTLD_DEFAULT, "SDL_GetWindowSize");
    void* window = NULL;
    for (uint32_t id = 1; from_id && !window && id < 64; id++) window = from_id(id);
    if (!window || !set || !get) { printf("zoom none\n"); fflush(stdout); return; }
    set(window, ctx->frame_width * 3 / 2, ctx->frame_height * 3 / 2);
    int w = 0, h = 0;
    get(window, &w, &h);
    printf("zoom %dx%d\n", w, h);
    fflush(stdout);
}
