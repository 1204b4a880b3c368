// raster.h
// The polygon rasteriser: convex polygons of fixed-point vertices are clipped in x,
// walked edge by edge and handed row by row, top to bottom, to a span routine.
#pragma once

#include <array>
#include <cstdint>
#include <type_traits>
#include "core/fixed.h"
#include "plexo_span.h"

namespace plexo {

struct trender;

// x in 16.16 fixed point (pixels * 65536), y in 28.4 (pixels * 16), six attributes.
struct tvertex {
    int32_t x;
    int32_t y;
    int32_t attr[6];
};
static_assert(sizeof(tvertex) == 32);

// The axis-aligned quad of sprites, glyphs and window cells: whole-pixel corners
// (x1, y1)..(x2, y2) (inside the pixel ranges of core/fixed.h) with texture positions
// (u1, v1)..(u2, v2) in attributes 1 and 2, clockwise from the top left corner.
constexpr std::array<tvertex, 4> pixel_quad(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t u1,
                                            int32_t v1, int32_t u2, int32_t v2) {
    const int32_t left = x_fixed(x1), right = x_fixed(x2), top = y_fixed(y1), bottom = y_fixed(y2);
    return {tvertex{left, top, {0, u1, v1, 0, 0, 0}}, tvertex{right, top, {0, u2, v1, 0, 0, 0}},
            tvertex{right, bottom, {0, u2, v2, 0, 0, 0}}, tvertex{left, bottom, {0, u1, v2, 0, 0, 0}}};
}

// A draw's spans in drawing order, with the effects of calling the routine once per span.
// The built-in fast forms have such a batch form: they look at the draw's buffers and vary
// slots once instead of once per span. None of them reads vary slot 16, which the
// rasteriser sets to the last span's 1 / count before it calls a batch.
using span_batch_proc = void (*)(const plexo_span* spans, int32_t count, plexo_context* ctx);

// The rows of an axis-aligned quad as one rectangle, for a rect form: row r (0 <= r < rows)
// is the span {first + r * stride, count} with start[1] = u, step[1] = du, step[2] = +0,
// start[2] = v_r (v_0 = v, v_r+1 = v_r + dv in float32) and inv_count, as the walk gives
// it; the other lanes are not given (no routine with a rect form reads them). Every row's
// first + count fits int32. count and rows are at least 1.
struct span_rect {
    int64_t first;
    int32_t stride;
    int32_t count;
    int32_t rows;
    float u, du, v, dv;
    float inv_count;
};

// A rect form: draws rects in order, each with the effects its rows' spans would have in
// the batch form, and stops at the first one it does not take whole (it decides that
// before drawing any of its rows: a u that is no unit run, buffers it hands to the
// reference form). Returns how many it drew; the rasteriser walks the next one as spans.
using span_rect_proc = int32_t (*)(const span_rect* rects, int32_t count, plexo_context* ctx);

// What the rasteriser is handed for a draw: the span routine and, for a built-in fast
// form, its batch form and, where it has one, its rect form (null for every other
// routine: external ones, reference forms, tests' recorders). The caller knows which it
// has; the rasteriser never looks it up.
struct span_routine {
    plexo_shader_proc proc = nullptr;
    span_batch_proc batch = nullptr;
    span_rect_proc rect = nullptr;  // only with a batch form

    constexpr span_routine() = default;
    // A routine pointer, or anything that converts to one (a captureless lambda).
    template <class F>
        requires std::is_convertible_v<F, plexo_shader_proc>
    constexpr span_routine(F f, span_batch_proc b = nullptr, span_rect_proc r = nullptr)
        : proc(f), batch(b), rect(b ? r : nullptr) {}
    constexpr explicit operator bool() const { return proc != nullptr; }
    constexpr bool operator==(const span_routine&) const = default;
};

constexpr int raster_max_vertices = 21;    // input vertices one draw accepts
constexpr int raster_max_rows = 4096;      // frame rows the span table holds

// Allocates / frees the span table, clip list and edge steps (called by engine_start/stop).
void raster_tables_create();
void raster_tables_destroy();

// Draws a polygon. Vary slot 1 := PLEXO_DESIG_CURRENT and slot 3 := texture_desig (the
// designation number of the texels, see texture_designation) at the start of every call,
// even when nothing is drawn.
// count above raster_max_vertices draws nothing (callers refuse such polygons).
void raster_draw(trender& renderer, const tvertex* vertices, int32_t count, uint32_t texture_desig,
                 span_routine routine);

// Draws count quads of four vertices with one texture and routine, as count raster_draw
// calls would in order, bit for bit: one context resolve and one clip decision for all,
// and for a routine with a batch form the spans of all of them in one run of batches.
// Axis-aligned quads inside the clip band (pixel_quad) skip the general walk, and go to
// the rect form (span_rect) where the routine has one and their rows fit its shape.
void raster_draw_quads(trender& renderer, const std::array<tvertex, 4>* quads, int32_t count, uint32_t texture_desig,
                       span_routine routine);

// Designation of texture id 0..31 (PLEXO_DESIG_TEXTURE0 + id). The id has been checked by
// the method that draws (the script methods refuse other ids with ValueError).
constexpr uint32_t texture_designation(int32_t id) {
    return PLEXO_DESIG_TEXTURE0 + static_cast<uint32_t>(id);
}

}  // namespace plexo
