// raster_walk.h
// The rasteriser's walk over a frame described by plain numbers, apart from trender, so
// that tests and benchmarks can drive it over buffers of their own.
#pragma once

#include <array>
#include <cstdint>
#include "core/raster.h"

namespace plexo {

// The renderer fields the rasteriser reads: clip bounds in 16.16 (x) and 28.4 (y), size.
struct raster_frame {
    int32_t clip_left_fx = 0;
    int32_t clip_right_fx = 0;
    int32_t clip_top_fx = 0;
    int32_t clip_bottom_fx = 0;
    int32_t width = 0;
    int32_t height = 0;
};

// Clips, walks and hands the spans of one polygon to `routine` (its batch form when it has
// one) with `ctx`; vary slot 16 (through ctx.vary, when set) receives 1 / count before
// every span. Slots 1 and 3 and the context are the caller's (raster_draw sets them).
// Needs raster_tables_create.
void raster_polygon(const raster_frame& frame, const tvertex* vertices, int32_t count,
                    span_routine routine, plexo_context& ctx);

// raster_polygon for count quads of four vertices, as raster_draw_quads draws them (for a
// routine with a batch form: the spans of all of them in one run of batches, rects to its
// rect form), as count raster_polygon calls would draw them, bit for bit.
void raster_quads(const raster_frame& frame, const std::array<tvertex, 4>* quads, int32_t count, span_routine routine,
                  plexo_context& ctx);

}  // namespace plexo
