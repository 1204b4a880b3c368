// raster.h
// The polygon rasteriser: convex polygons of fixed-point vertices are clipped in x,
// walked edge by edge and handed row by row, top to bottom, to a span routine.
#pragma once

#include <cstdint>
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

constexpr int raster_max_vertices = 21;    // input vertices one draw accepts
constexpr int raster_max_rows = 4096;      // frame rows the span table holds

// Allocates / frees the span table, clip list and edge steps (called by engine_start/stop).
void raster_tables_create();
void raster_tables_destroy();

// Draws a polygon. Vary slot 1 := PLEXO_DESIG_CURRENT and slot 3 := texture (a designation
// number, see texture_designation) at the start of every call, even when nothing is drawn.
// count above raster_max_vertices draws nothing (callers refuse such polygons).
void raster_draw(trender& renderer, const tvertex* vertices, int32_t count, uint32_t texture,
                 plexo_shader_proc shader);

// Designation of texture id 0..31 (PLEXO_DESIG_TEXTURE0 + id); none for other ids.
constexpr uint32_t texture_designation(int32_t id) {
    return (id >= 0 && id < 32) ? PLEXO_DESIG_TEXTURE0 + static_cast<uint32_t>(id) : static_cast<uint32_t>(PLEXO_DESIG_NONE);
}

}  // namespace plexo
