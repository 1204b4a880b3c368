// draw2d.h
// Sprites, polygons, meshes and framed windows: 2D requests turned into polygons.
#pragma once

#include <cstdint>

#include "core/number_list.h"

namespace plexo {

// Script methods. All need the scene (checked first); a list argument that is not a list
// raises TypeError, values outside the model ValueError.
void draw_sprite(int32_t tx, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t u1,
                 int32_t v1, int32_t u2, int32_t v2, int32_t sh);
void draw_poly(int32_t tx, number_list& vtx, int32_t sh);
void draw_mesh(int32_t tx, number_list& vtx, number_list& uv, number_list& faces, int32_t sh);
void draw_window(int32_t m, int32_t x, int32_t y, int32_t w, int32_t h);

// draw_sprite for the script bindings: the same checks and errors, and the sprite drawn
// later, with the sprites of the calls after it that share its texture and routine, as one
// draw of many quads (raster_draw_quads, the effects of one draw per sprite in order), or
// at once for a routine without a batch form. The bindings call draw_queued_sprites before
// every other method, so that nothing the script can do sees the difference.
void queue_sprite(int32_t tx, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t u1,
                  int32_t v1, int32_t u2, int32_t v2, int32_t sh);
void draw_queued_sprites();

}  // namespace plexo
