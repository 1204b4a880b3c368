/* bench_common.h
 * What the C peers and the C++ drivers share with every other benchmark program: the frame
 * size, the seeded generator, the texture and background formulas, the per-workload
 * positions, the frame checksum and dump, and the batch loop with its output lines.
 *
 * !!! bench_common.py holds the same definitions for Python; a change here must be made
 * there too. !!!
 *
 * Output, one item per line, read by bench/harness:
 *   texture <crc>                              CRC of the texture the program built
 *   batch <i> items <n> seconds <t>            batch 0 is the warm-up
 *   crc <crc>                                  the frame after the batch just printed
 *   frame <path>                               the final frame, dumped
 * Frames are checked and dumped as little-endian words 0x00RRGGBB (the top byte masked),
 * so that programs that draw the same picture print the same CRC.
 */
#ifndef BENCH_COMMON_H
#define BENCH_COMMON_H

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <zlib.h>

enum {
    FRAME_W = 640,
    FRAME_H = 480,
    TEX_SIZE = 512,
    W2_X = 64,
    W5_LINE = 40,
    W6_SPRITES = 200,
    W6_LINES = 20,
    QUAD_SIDE = 64,
    TRI_SIDE = 40
};
#define KEY          0x00FF00FFu
#define CLEAR_COLOUR 0x00336699u
#define BACK_COLOUR  0x00202830u
#define TEXT_COLOUR  0x00FFFFFFu
#define FONT_PATH    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
#define FONT_PX      16
#define QUAD_ANGLE_DEG 30.0
#define TEXT_ALPHABET "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .,;:!?"

/* Items per batch. */
static inline int batch_items(const char* w) {
    static const struct { const char* w; int n; } t[] = {
        {"W1", 1000}, {"W2", 200}, {"W3", 20000}, {"W4", 20000},
        {"W5", 2000}, {"W6", 100}, {"W7", 5000}, {"W8", 100},
    };
    for (size_t i = 0; i < sizeof t / sizeof t[0]; i++)
        if (strcmp(t[i].w, w) == 0) return t[i].n;
    return 0;
}

/* ---- generator ---------------------------------------------------------------------- */

typedef struct { uint32_t state; } lcg;

static inline uint32_t lcg_next(lcg* g) {
    g->state = g->state * 1664525u + 1013904223u;
    return g->state;
}
static inline uint32_t lcg_below(lcg* g, uint32_t n) {
    return (uint32_t)(((uint64_t)lcg_next(g) * n) >> 32);
}

/* ---- images ------------------------------------------------------------------------- */

/* A quarter of the texels, scattered by a hash of the position, are the key. */
static inline int texel_is_key(int x, int y) {
    uint32_t h = (uint32_t)x * 0x9E3779B1u + (uint32_t)y * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return (h >> 30) == 0;
}

static inline uint32_t texel_at(int x, int y) {
    if (texel_is_key(x, y)) return KEY;
    int r = (x * 255) / 511, g = (y * 255) / 511, b = (((x ^ y) >> 1) & 0x7F) + 0x40;
    if ((x & 7) == 0 || (y & 7) == 0) { r >>= 1; g >>= 1; b >>= 1; }
    return (uint32_t)(r << 16 | g << 8 | b);
}

static inline uint32_t background_at(int x, int y) {
    int r = (x >> 2) & 0xFF, g = (y >> 1) & 0xFF, b = 0x60 + (((x + y) >> 4) & 0x3F);
    return (uint32_t)(r << 16 | g << 8 | b);
}

/* Fills w x h words with pitch `pitch` (in words). */
static inline void fill_texture(uint32_t* p, int pitch) {
    for (int y = 0; y < TEX_SIZE; y++)
        for (int x = 0; x < TEX_SIZE; x++) p[y * pitch + x] = texel_at(x, y);
}
static inline void fill_background_sized(uint32_t* p, int pitch, int w, int h) {
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) p[y * pitch + x] = background_at(x, y);
}
static inline void fill_background(uint32_t* p, int pitch) { fill_background_sized(p, pitch, FRAME_W, FRAME_H); }

/* CRC-32 of w x h pixels, rows `pitch` bytes apart, top byte masked. */
static inline uint32_t frame_crc(const void* pixels, int w, int h, int pitch) {
    uint32_t* row = (uint32_t*)malloc((size_t)w * 4);
    uLong c = crc32(0L, Z_NULL, 0);
    for (int y = 0; y < h; y++) {
        const uint32_t* s = (const uint32_t*)((const uint8_t*)pixels + (size_t)y * pitch);
        for (int x = 0; x < w; x++) row[x] = s[x] & 0x00FFFFFFu;
        c = crc32(c, (const Bytef*)row, (uInt)w * 4);
    }
    free(row);
    return (uint32_t)c;
}

static inline uint32_t texture_crc(void) {
    uint32_t* t = (uint32_t*)malloc((size_t)TEX_SIZE * TEX_SIZE * 4);
    fill_texture(t, TEX_SIZE);
    uint32_t c = frame_crc(t, TEX_SIZE, TEX_SIZE, TEX_SIZE * 4);
    free(t);
    return c;
}

/* Frame dump: "PLXF", width, height (uint32 little-endian), then the masked words. */
static inline int frame_dump(const char* path, const void* pixels, int w, int h, int pitch) {
    FILE* f = fopen(path, "wb");
    if (!f) { fprintf(stderr, "cannot write %s\n", path); return 0; }
    uint32_t head[3] = {0x46584C50u /* "PLXF" */, (uint32_t)w, (uint32_t)h};
    fwrite(head, 4, 3, f);
    uint32_t* row = (uint32_t*)malloc((size_t)w * 4);
    for (int y = 0; y < h; y++) {
        const uint32_t* s = (const uint32_t*)((const uint8_t*)pixels + (size_t)y * pitch);
        for (int x = 0; x < w; x++) row[x] = s[x] & 0x00FFFFFFu;
        fwrite(row, 4, (size_t)w, f);
    }
    free(row);
    fclose(f);
    printf("frame %s\n", path);
    return 1;
}

/* ---- positions ---------------------------------------------------------------------- */

typedef struct { int x, y, u, v; } sprite_pos;
typedef struct { double x, y; int u, v; } quad_corner;
typedef struct { int x, y, u, v; } tri_corner;
typedef struct { tri_corner c[3]; int z; } bench_tri;
typedef struct { int x, y; char text[W5_LINE + 1]; } bench_line;

static inline sprite_pos* make_sprites_in(uint32_t seed, int count, int fw, int fh) {
    lcg g = {seed};
    sprite_pos* s = (sprite_pos*)malloc(sizeof *s * (size_t)count);
    for (int i = 0; i < count; i++) {
        s[i].x = (int)lcg_below(&g, (uint32_t)(fw - 32 + 1));
        s[i].y = (int)lcg_below(&g, (uint32_t)(fh - 32 + 1));
        s[i].u = (int)lcg_below(&g, TEX_SIZE / 32) * 32;
        s[i].v = (int)lcg_below(&g, TEX_SIZE / 32) * 32;
    }
    return s;
}
static inline sprite_pos* make_sprites(uint32_t seed, int count) {
    return make_sprites_in(seed, count, FRAME_W, FRAME_H);
}

/* count quads of four corners, in quad order. */
static inline quad_corner* make_quads(int count) {
    const double a = QUAD_ANGLE_DEG * (3.14159265358979323846 / 180.0); /* as Python's math.radians */
    const double c = cos(a), s = sin(a);
    const int h = QUAD_SIDE / 2;
    static const int corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    lcg g = {4};
    quad_corner* q = (quad_corner*)malloc(sizeof *q * 4 * (size_t)count);
    for (int i = 0; i < count; i++) {
        int cx = 46 + (int)lcg_below(&g, FRAME_W - 92 + 1);
        int cy = 46 + (int)lcg_below(&g, FRAME_H - 92 + 1);
        int u0 = (int)lcg_below(&g, TEX_SIZE / QUAD_SIDE) * QUAD_SIDE;
        int v0 = (int)lcg_below(&g, TEX_SIZE / QUAD_SIDE) * QUAD_SIDE;
        for (int k = 0; k < 4; k++) {
            double dx = corners[k][0] * h, dy = corners[k][1] * h;
            quad_corner* o = &q[i * 4 + k];
            o->x = cx + (dx * c - dy * s);
            o->y = cy + (dx * s + dy * c);
            o->u = u0 + (int)dx + h;
            o->v = v0 + (int)dy + h;
        }
    }
    return q;
}

static inline bench_tri* make_triangles(int count) {
    lcg g = {7};
    const int n = TRI_SIDE;
    bench_tri* t = (bench_tri*)malloc(sizeof *t * (size_t)count);
    for (int i = 0; i < count; i++) {
        int x = (int)lcg_below(&g, FRAME_W - n - 8), y = (int)lcg_below(&g, FRAME_H - n - 8);
        int j1 = (int)lcg_below(&g, 9), j2 = (int)lcg_below(&g, 9);
        int u = (int)lcg_below(&g, TEX_SIZE - n - 8), v = (int)lcg_below(&g, TEX_SIZE - n - 8);
        int z = 1 + (int)lcg_below(&g, 1000);
        t[i].c[0] = (tri_corner){x, y, u, v};
        t[i].c[1] = (tri_corner){x + n, y + j1, u + n, v + j1};
        t[i].c[2] = (tri_corner){x + j2, y + n, u + j2, v + n};
        t[i].z = z;
    }
    return t;
}

static inline bench_line* make_lines_in(uint32_t seed, int count, int fw, int fh) {
    lcg g = {seed};
    const uint32_t na = (uint32_t)strlen(TEXT_ALPHABET);
    bench_line* l = (bench_line*)malloc(sizeof *l * (size_t)count);
    for (int i = 0; i < count; i++) {
        l[i].x = (int)lcg_below(&g, (uint32_t)(fw - 360));
        l[i].y = (int)lcg_below(&g, (uint32_t)(fh - 20));
        for (int k = 0; k < W5_LINE; k++) l[i].text[k] = TEXT_ALPHABET[lcg_below(&g, na)];
        l[i].text[W5_LINE] = 0;
    }
    return l;
}
static inline bench_line* make_lines(uint32_t seed, int count) {
    return make_lines_in(seed, count, FRAME_W, FRAME_H);
}

/* The typical frame at fw x fh pixels: the 640 x 480 scene scaled, as W6Scene in
 * bench_common.py. Panels are (x, y, cells across, cells down). */
typedef struct {
    int w, h, frames;
    int sprite_count, line_count;
    sprite_pos* sprites;
    bench_line* lines;
    int windows[2][4];
} w6_scene;

static inline w6_scene make_w6_scene(int fw, int fh) {
    static const int corner[2][2] = {{60, 60}, {380, 260}};
    w6_scene s;
    const double area = (double)fw * fh / (FRAME_W * FRAME_H);
    s.w = fw;
    s.h = fh;
    s.sprite_count = (int)nearbyint((double)W6_SPRITES * area);  /* no ties at the sizes used */
    s.line_count = (int)nearbyint((double)W6_LINES * area);
    s.sprites = make_sprites_in(6, s.sprite_count, fw, fh);
    s.lines = make_lines_in(60, s.line_count, fw, fh);
    for (int i = 0; i < 2; i++) {
        s.windows[i][0] = corner[i][0] * fw / FRAME_W;
        s.windows[i][1] = corner[i][1] * fh / FRAME_H;
        s.windows[i][2] = (160 * fw / FRAME_W - 8) / 8;
        s.windows[i][3] = (120 * fh / FRAME_H - 8) / 8;
    }
    int frames = (int)nearbyint(100 / area);
    s.frames = frames < 10 ? 10 : frames;
    return s;
}

/* "1280x720" -> 1280, 720; the 640 x 480 frame when text is NULL or malformed. */
static inline void parse_size(const char* text, int* w, int* h) {
    *w = FRAME_W;
    *h = FRAME_H;
    if (text && sscanf(text, "%dx%d", w, h) != 2) { *w = FRAME_W; *h = FRAME_H; }
}

/* ---- arguments and the batch loop --------------------------------------------------- */

/* Value of key=value among argv, or fallback. */
static inline const char* arg_value(int argc, char** argv, const char* key, const char* fallback) {
    size_t n = strlen(key);
    for (int i = 1; i < argc; i++)
        if (strncmp(argv[i], key, n) == 0 && argv[i][n] == '=') return argv[i] + n + 1;
    return fallback;
}

static inline double now_seconds(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (double)ts.tv_sec + (double)ts.tv_nsec * 1e-9;
}

/* batches=N forces the number of timed batches and check=0 leaves the frame checks out:
 * the harness's instruction counts under callgrind take the difference of two such runs. */
static int bench_forced_batches = 0;
static int bench_checks_off = 0;

/* The budget= argument (seconds of timed batches), reading batches= and check= too. */
static inline double bench_budget(int argc, char** argv) {
    bench_forced_batches = atoi(arg_value(argc, argv, "batches", "0"));
    bench_checks_off = strcmp(arg_value(argc, argv, "check", "1"), "0") == 0;
    return atof(arg_value(argc, argv, "budget", "1.0"));
}

static inline int batch_count(double warmup_seconds, double budget) {
    if (bench_forced_batches > 0) return bench_forced_batches;
    if (warmup_seconds <= 0) return 15;
    int n = (int)(budget / warmup_seconds + 0.5);
    return n < 3 ? 3 : n > 15 ? 15 : n;
}

/* One workload run: prepare (untimed), work (timed), check (untimed, returns the frame's
 * CRC), batch 0 being the warm-up. */
typedef struct {
    void (*prepare)(void* ctx);
    void (*work)(void* ctx);
    uint32_t (*check)(void* ctx);
    void* ctx;
} batch_job;

static inline void run_batches(const batch_job* job, int items, double budget) {
    int n = 0;
    for (int i = 0; i <= n; i++) {
        if (job->prepare) job->prepare(job->ctx);
        double t0 = now_seconds();
        job->work(job->ctx);
        double t = now_seconds() - t0;
        printf("batch %d items %d seconds %.9f\n", i, items, t);
        if (!bench_checks_off) printf("crc %08x\n", job->check(job->ctx));
        fflush(stdout);
        if (i == 0) n = batch_count(t, budget);
    }
}

#endif /* BENCH_COMMON_H */
