// paint_sprites.cpp
// Colour-keyed animation frames: everything not painted stays the key colour, and shapes
// have hard edges so no pixel mixes the key into its colour.
#include <algorithm>
#include <cmath>
#include "paint.h"

namespace assets {

namespace {

constexpr double pi = 3.14159265358979323846;

// A coin turning about its vertical axis: the face narrows to its rim and widens again.
void paint_coin(canvas& c, int x0, int y0, int frame) {
    double a = frame * pi / 8;  // half a turn over 8 frames; the coin looks the same from behind
    double rx = 13 * std::fabs(std::cos(a)), ry = 13, cx = x0 + 16, cy = y0 + 16;
    const uint32_t rim = rgb(150, 96, 16), face = rgb(244, 196, 48), inner = rgb(214, 156, 28),
                   shine = rgb(255, 244, 180);
    if (rx < 2.5) {  // edge-on: the rim only
        c.rect(int(cx) - 2, int(cy - ry), 4, int(2 * ry), rim);
        c.rect(int(cx) - 1, int(cy - ry) + 2, 1, int(2 * ry) - 4, face);
        return;
    }
    c.ellipse(cx, cy, rx + 1.5, ry, rim);
    c.ellipse(cx, cy, rx, ry - 1.5, face);
    c.ellipse(cx, cy, rx * 0.62, (ry - 1.5) * 0.62, inner);
    c.ellipse(cx, cy, rx * 0.45, (ry - 1.5) * 0.45, face);
    c.ellipse(cx - rx * 0.35, cy - ry * 0.45, std::max(1.0, rx * 0.18), 2.2, shine);
}

// The player: a bouncing blob that squashes as it lands and blinks once per cycle.
void paint_blob(canvas& c, int x0, int y0, int frame) {
    double s = std::sin(frame * 2 * pi / 8);
    double h = 11 + 2.5 * s, w = 12 - 2 * s;  // half height and half width
    double cx = x0 + 16, cy = y0 + 30 - h;
    const uint32_t body = rgb(40, 200, 190), dark = rgb(16, 110, 120), light = rgb(170, 250, 236);
    c.ellipse(cx, cy + 1, w + 1, h + 1, dark);
    c.ellipse(cx, cy, w, h, body);
    c.ellipse(cx - w * 0.35, cy - h * 0.5, w * 0.3, h * 0.22, light);
    double ey = cy - h * 0.1;
    for (int side = -1; side <= 1; side += 2) {
        double ex = cx + side * w * 0.38;
        if (frame == 5) {  // blink
            c.rect(int(ex) - 2, int(ey), 5, 1, rgb(10, 40, 50));
        } else {
            c.ellipse(ex, ey, 3, 3.5, rgb(250, 250, 250));
            c.ellipse(ex + 0.8, ey + 0.6, 1.5, 1.8, rgb(10, 20, 40));
        }
    }
    c.rect(int(cx) - 2, int(ey + h * 0.45), 5, 1, dark);  // mouth
}

// A sparkle that grows and cools from white to orange.
void paint_sparkle(canvas& c, int x0, int y0, int frame) {
    double t = frame / 7.0, r = 4 + 11 * t, cx = x0 + 16, cy = y0 + 16;
    uint32_t col = t < 0.5 ? mix(rgb(255, 255, 255), rgb(255, 230, 90), t * 2)
                           : mix(rgb(255, 230, 90), rgb(255, 110, 30), (t - 0.5) * 2);
    double w = 3.2 - 2 * t;
    c.line({cx - r, cy}, {cx + r, cy}, w, col);
    c.line({cx, cy - r}, {cx, cy + r}, w, col);
    double d = r * 0.6;
    c.line({cx - d, cy - d}, {cx + d, cy + d}, w * 0.7, col);
    c.line({cx - d, cy + d}, {cx + d, cy - d}, w * 0.7, col);
    c.ellipse(cx, cy, 3 - 2 * t + 0.6, 3 - 2 * t + 0.6, rgb(255, 255, 255));
}

// A bat, wings up, level, down, level.
void paint_bat(canvas& c, int x0, int frame) {
    const double lift[4] = {-9, 0, 7, 0};
    double cx = x0 + 16, cy = 12, l = lift[frame];
    const uint32_t wing = rgb(44, 22, 64), body = rgb(70, 40, 96);
    for (int side = -1; side <= 1; side += 2) {
        c.polygon({{cx, cy - 2}, {cx + side * 15, cy + l - 2}, {cx + side * 12, cy + l + 3},
                   {cx + side * 8, cy + l * 0.5 + 1}, {cx + side * 5, cy + l * 0.5 + 4}, {cx, cy + 3}},
                  wing);
    }
    c.ellipse(cx, cy + 1, 4, 5, body);
    c.polygon({{cx - 3, cy - 3}, {cx - 2, cy - 7}, {cx - 0.5, cy - 3}}, body);  // ears
    c.polygon({{cx + 3, cy - 3}, {cx + 2, cy - 7}, {cx + 0.5, cy - 3}}, body);
    c.set(int(cx) - 2, int(cy), rgb(255, 170, 40));  // eyes
    c.set(int(cx) + 1, int(cy), rgb(255, 170, 40));
}

}  // namespace

canvas paint_sprites() {
    canvas c(256, 96, key_colour);
    for (int f = 0; f < 8; ++f) {
        paint_coin(c, 32 * f, 0, f);
        paint_blob(c, 32 * f, 32, f);
        paint_sparkle(c, 32 * f, 64, f);
    }
    return c;
}

canvas paint_critters() {
    canvas c(128, 24, key_colour);
    for (int f = 0; f < 4; ++f) paint_bat(c, 32 * f, f);
    return c;
}

}  // namespace assets
