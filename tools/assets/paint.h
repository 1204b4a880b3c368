// paint.h
// The procedural pictures of the demo and the examples. Layouts that scripts rely on:
//   window.bmp    96 x 24: four 24 x 24 window skins of 3 x 3 cells of 8 x 8 (0 slate blue,
//                 1 amber, 2 jade, 3 rose); the clipped corner pixels hold the colour key.
//   sprites.png   256 x 96 on the colour key: row 0 a spinning coin, row 1 the player blob,
//                 row 2 a sparkle; 8 frames of 32 x 32 per row.
//   critters.bmp  128 x 24 on the colour key: 4 frames of 32 x 24 of a flapping bat.
//   tiles.bmp     128 x 128: a seamless mosaic of 16 x 16 tiles.
//   shades.png    512 x 16: eight ramps of 64 texels (red, orange, yellow, green, cyan,
//                 blue, violet, grey), dark to bright from left to right, every row alike.
//   banner.jpg    256 x 128: a striped banner with a star.
//   background.jpg 640 x 480: a night landscape.
#pragma once

#include "canvas.h"

namespace assets {

canvas paint_window_skins();
canvas paint_sprites();
canvas paint_critters();
canvas paint_tiles();
canvas paint_shades();
canvas paint_banner();
canvas paint_background();

}  // namespace assets
