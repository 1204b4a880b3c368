/* plexo_span.h
 * The contract between Plexo's rasteriser and span routines ("shaders"), built-in or
 * loaded from "shader.dll". A routine is called once per non-empty span with the span and
 * the draw's context: the buffers that vary slots 0 to 6 designate, resolved once per draw,
 * and the vary block itself for the number slots.
 *
 * !!! The layout of these structures is published ABI: external libraries are compiled
 * against it. Change it only together with every routine in shading/. !!!
 */
#ifndef PLEXO_SPAN_H
#define PLEXO_SPAN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The vary block: 18 slots of 32 bits. */
enum {
    PLEXO_VARY_SLOTS      = 18,
    PLEXO_VARY_TARGET     = 1,  /* designation: colour buffer being drawn into */
    PLEXO_VARY_ZBUFFER    = 2,  /* designation: depth buffer, int32 per frame pixel */
    PLEXO_VARY_TEXTURE    = 3,  /* designation: texels of the current draw, or a font atlas */
    PLEXO_VARY_ACCUM      = 4,  /* designation: accumulation buffer, uint32 per frame pixel */
    PLEXO_VARY_SAVEDFRAME = 5,  /* designation: the spare buffer copy_buffer last filled */
    PLEXO_VARY_PRESENT    = 6,  /* designation: the buffer that is presented */
    PLEXO_VARY_DITHER     = 7,  /* dither word, rotated by routines that use it */
    PLEXO_VARY_STRIDE     = 9,  /* pixels per row of the colour buffers */
    PLEXO_VARY_COLOR      = 11, /* drawing colour 0x00RRGGBB */
    PLEXO_VARY_INVCOUNT   = 16, /* float bits: 1 / count of the current span */
    PLEXO_VARY_OPACITY    = 17, /* text opacity 0..256 */
    PLEXO_BUFFER_SLOTS    = 7   /* slots 0..6 are resolved as buffer designations */
};

/* Designation numbers, as scripts write them with setvary. */
enum {
    PLEXO_DESIG_NONE       = 0,
    PLEXO_DESIG_CURRENT    = 1,  /* the renderer's current colour buffer */
    PLEXO_DESIG_SPARE0     = 2,  /* 2..9: spare buffer slots 0..7 (4..7 are always empty) */
    PLEXO_DESIG_TEXTURE0   = 16, /* 16..47: texels of texture 0..31 */
    PLEXO_DESIG_FONT0      = 64, /* 64..73: atlas of font slot 0..9 */
    PLEXO_DESIG_BACKGROUND = 80, /* the scene's background texture */
    PLEXO_DESIG_COUNT      = 128 /* numbers from here on designate nothing */
};

/* One span: pixels first .. first + count - 1 of the frame, in linear order
 * (row * frame width + column). Lanes 0..5 carry vertex attr[0..5]; 6 and 7 are undefined.
 * Routines advance their own copy of start by adding step at every pixel. */
typedef struct plexo_span {
    int32_t first;
    int32_t count;      /* at least 1 */
    float   inv_count;  /* 1 / count, also in vary slot 16 */
    int32_t reserved;
    float   start[8] __attribute__((aligned(16)));
    float   step[8]  __attribute__((aligned(16)));
} plexo_span;

/* A buffer that a vary slot designates. data is NULL when the slot designates nothing.
 * The bytes from data - guard_before to data + size + guard_after - 1 lie inside one
 * allocation; everything outside must never be touched. */
typedef struct plexo_buffer {
    uint8_t* data;
    int64_t  size;          /* bytes of the buffer proper */
    int64_t  guard_before;  /* allocated (zeroed at allocation) bytes before data */
    int64_t  guard_after;   /* allocated bytes after data + size */
    int32_t  width;         /* elements per row: pixels, texels, or bytes of a font atlas */
    int32_t  height;        /* rows */
} plexo_buffer;

/* What a routine gets besides its span. buffer[i] is vary slot i resolved (i = 0..6). */
typedef struct plexo_context {
    plexo_buffer buffer[PLEXO_BUFFER_SLOTS];
    uint32_t*    vary;          /* the vary block, PLEXO_VARY_SLOTS words */
    int32_t      frame_width;   /* size of the renderer being drawn */
    int32_t      frame_height;
} plexo_context;

typedef void (*plexo_shader_proc)(const plexo_span* span, plexo_context* ctx);

#ifdef __cplusplus
}
#endif

#endif /* PLEXO_SPAN_H */
