// draw2d_quads.h
// The building blocks behind the draw_ methods: the sprite quad, window cells and the whole framed window. The script methods check their
// arguments; these take them as already valid (every position inside the fixed-point range).
#pragma once

#include <cstdint>
#include "core/fixed.h"  // position_to_fixed
#include "core/raster.h"

namespace plexo {

// One quad from (x1, y1) to (x2, y2) in pixels with texture positions (u1, v1)..(u2, v2),
// drawn with texture id tx and routine (which must not be null).
void sprite_quad(int32_t tx, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t u1,
                 int32_t v1, int32_t u2, int32_t v2, span_routine routine);

// A width x height quad at (x, y) from texture 15, texels from column u, row v (the skin's
// offset already added); routine null means "shader2dwindow".
void window_cell(int32_t x, int32_t y, int32_t width, int32_t height, int32_t u, int32_t v,
                 span_routine routine);

// The framed window of w x h cells with skin m: blur quad, corners, centre, top and bottom
// edges, left and right edges, (w + 1) x (h + 1) + 1 draws. Centre and edge cells wholly
// outside the clip rectangle are skipped (they would draw nothing). blur / cell null mean
// "shaderprewindow" / "shader2dwindow"; tests pass their own routines to see the draws.
void window_frame(int32_t x, int32_t y, int32_t w, int32_t h, int32_t m,
                  span_routine blur = {}, span_routine cell = {});

}  // namespace plexo
