/* shaders.c: two span routines for Plexo's external library "shader.dll".
 *
 * Build:  cc -shared -fPIC -O2 -I include -o shader.dll examples/shaderlib/shaders.c
 * and put shader.dll in the folder your script's relative names resolve in. A script takes
 * the routines by their exported names:  plexo.init_plexo(1, 320, 240, ["ShaderInvert", "shaderplasma"])
 *
 * A routine is called once per span with the span and the draw's context. Buffers come
 * resolved from the vary slots with their sizes; a routine must stay inside them.
 */
#include <stdint.h>

#include "plexo_span.h"

/* The span's pixels in the colour buffer, or NULL when the buffer does not hold them. */
static uint32_t* span_pixels(const plexo_span* span, const plexo_context* ctx) {
    const plexo_buffer* target = &ctx->buffer[PLEXO_VARY_TARGET];
    if (!target->data || span->first < 0 || span->count < 1) return 0;
    if (((int64_t)span->first + span->count) * 4 > target->size) return 0;
    return (uint32_t*)target->data + span->first;
}

/* Inverts the colours behind the polygon. */
void ShaderInvert(const plexo_span* span, plexo_context* ctx) {
    uint32_t* p = span_pixels(span, ctx);
    if (!p) return;
    for (int32_t k = 0; k < span->count; ++k) p[k] ^= 0x00FFFFFF;
}

/* A moving colour pattern from the texture coordinates (lanes 1 and 2, whole texels, as
 * the 2D drawing methods give them) and a phase that the script puts in vary slot 0. */
void shaderplasma(const plexo_span* span, plexo_context* ctx) {
    uint32_t* p = span_pixels(span, ctx);
    if (!p) return;
    int32_t phase = (int32_t)ctx->vary[0];
    float u = span->start[1], v = span->start[2];
    for (int32_t k = 0; k < span->count; ++k) {
        int32_t a = (int32_t)u, b = (int32_t)v;
        int32_t r = ((a ^ b) + phase * 3) & 255;
        int32_t g = ((a + b) * 2 + phase) & 255;
        int32_t bl = ((a - b) * 2 - phase * 2) & 255;
        p[k] = (uint32_t)(r / 2 << 16 | g << 8 | (bl / 2 + 64));
        u += span->step[1];
        v += span->step[2];
    }
}
