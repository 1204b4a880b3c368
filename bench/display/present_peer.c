/* present_peer.c
 * The peer of present_bench, written as an SDL2 program would be: a 640 x 480 frame
 * surface stretched with SDL_BlitScaled onto the surface of a 960 x 720 window, then
 * SDL_UpdateWindowSurface, with the event pump every frame.
 * Usage: present_peer [accel=0|1] [frames=N] [scale=10|15]   (scale in tenths)
 * accel=0 sets SDL_HINT_FRAMEBUFFER_ACCELERATION to 0 as the display does; the default
 * leaves SDL's own choice. Prints the median of five batches in milliseconds per frame. */
#include <SDL.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const char* arg(int argc, char** argv, const char* key, const char* fallback) {
    size_t n = strlen(key);
    for (int i = 1; i < argc; i++)
        if (strncmp(argv[i], key, n) == 0 && argv[i][n] == '=') return argv[i] + n + 1;
    return fallback;
}

static int by_value(const void* a, const void* b) {
    double x = *(const double*)a, y = *(const double*)b;
    return (x > y) - (x < y);
}

int main(int argc, char** argv) {
    const char* accel = arg(argc, argv, "accel", NULL);
    const int frames = atoi(arg(argc, argv, "frames", "200"));
    const int scale = atoi(arg(argc, argv, "scale", "15"));
    if (accel) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, accel);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) { fprintf(stderr, "present_peer: %s\n", SDL_GetError()); return 1; }
    const int fw = 640, fh = 480, ww = fw * scale / 10, wh = fh * scale / 10;
    SDL_Window* win = SDL_CreateWindow("present_peer", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       ww, wh, SDL_WINDOW_RESIZABLE);
    if (!win) { fprintf(stderr, "present_peer: %s\n", SDL_GetError()); return 1; }
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, fw, fh, 32, SDL_GetWindowPixelFormat(win));
    if (!frame) { fprintf(stderr, "present_peer: %s\n", SDL_GetError()); return 1; }
    uint32_t* px = frame->pixels;
    for (int i = 0; i < fw * fh; i++) px[i] = (uint32_t)(i * 2654435761u) & 0xFFFFFF;

    double batches[5];
    const double tick = (double)SDL_GetPerformanceFrequency();
    for (int b = -1; b < 5; b++) {  /* batch -1 warms up */
        Uint64 t0 = SDL_GetPerformanceCounter();
        for (int i = 0; i < frames; i++) {
            SDL_Event e;
            while (SDL_PollEvent(&e)) {}
            SDL_Surface* ws = SDL_GetWindowSurface(win);
            SDL_BlitScaled(frame, NULL, ws, NULL);
            SDL_UpdateWindowSurface(win);
        }
        if (b >= 0) batches[b] = (double)(SDL_GetPerformanceCounter() - t0) / tick * 1000.0 / frames;
    }
    qsort(batches, 5, sizeof batches[0], by_value);
    SDL_Surface* ws = SDL_GetWindowSurface(win);
    printf("present_peer %dx%d -> %dx%d (%s, accel=%s): %.3f ms/frame (median of 5 x %d)\n", fw, fh,
           ws ? ws->w : 0, ws ? ws->h : 0, ws ? SDL_GetPixelFormatName(ws->format->format) : "?",
           accel ? accel : "default", batches[2], frames);
    SDL_DestroyWindow(win);
    SDL_Quit();
    return 0;
}
