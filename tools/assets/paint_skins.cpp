// paint_skins.cpp
// Window skins: 24 x 24 texels each, side by side; a panel is drawn from the 3 x 3 grid of
// 8 x 8 cells (corners, edges, centre). Edges repeat along the panel and the centre fills
// it, so every edge cell is uniform along its length and the centre cell is one colour.
#include <algorithm>
#include "paint.h"

namespace assets {

namespace {

struct skin_colours {
    uint32_t outline, light, mid, shadow, centre;
};

constexpr skin_colours skins[] = {
    {rgb(10, 16, 48), rgb(143, 168, 255), rgb(64, 96, 192), rgb(16, 24, 64), rgb(32, 48, 112)},   // slate blue
    {rgb(48, 16, 0), rgb(255, 208, 128), rgb(208, 128, 32), rgb(64, 32, 0), rgb(160, 88, 16)},    // amber
    {rgb(0, 32, 16), rgb(144, 240, 192), rgb(48, 160, 112), rgb(0, 48, 32), rgb(16, 96, 64)},     // jade
    {rgb(48, 8, 24), rgb(255, 160, 200), rgb(192, 64, 112), rgb(64, 8, 24), rgb(128, 32, 72)},    // rose
};

void paint_skin(canvas& c, int x0, const skin_colours& s) {
    // By distance to the nearest edge: outline, bevel (lit on the top and left, shaded on
    // the bottom and right), a middle band, then the centre colour.
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            int d = std::min(std::min(x, y), std::min(23 - x, 23 - y));
            uint32_t col = s.centre;
            if (d == 0)
                col = s.outline;
            else if (d == 1)
                col = (x == 22 || y == 22) ? s.shadow : s.light;
            else if (d == 2)
                col = s.mid;
            c.set(x0 + x, y, col);
        }
    // Clipped corners: the three outermost pixels of each corner are transparent, and the
    // diagonal next to them closes the outline.
    const int corner[4][2] = {{0, 0}, {23, 0}, {0, 23}, {23, 23}};
    for (const auto& k : corner) {
        int sx = k[0] == 0 ? 1 : -1, sy = k[1] == 0 ? 1 : -1;
        c.set(x0 + k[0], k[1], key_colour);
        c.set(x0 + k[0] + sx, k[1], key_colour);
        c.set(x0 + k[0], k[1] + sy, key_colour);
        c.set(x0 + k[0] + sx, k[1] + sy, s.outline);
    }
}

}  // namespace

canvas paint_window_skins() {
    constexpr int count = int(sizeof skins / sizeof skins[0]);
    canvas c(24 * count, 24);
    for (int m = 0; m < count; ++m) paint_skin(c, 24 * m, skins[m]);
    return c;
}

}  // namespace assets
