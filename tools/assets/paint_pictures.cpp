// paint_pictures.cpp
// Opaque pictures: the landscape behind the demo, a mosaic, colour ramps and a banner.
#include <algorithm>
#include <cmath>
#include "paint.h"

namespace assets {

namespace {

// Each painter fills a canvas of fixed size from back to front and returns it, so the order of the
// drawing calls decides what stays visible. The mosaic and the landscape take their variation from
// an lcg with a fixed seed, which makes the order and number of draws from it part of the picture:
// one extra draw changes everything that follows. The ramps and the banner are computed from the
// pixel position alone.
constexpr double pi = 3.14159265358979323846;

// One 16 x 16 Truchet tile: two quarter arcs joining the midpoints of neighbouring sides,
// so that any arrangement of tiles joins up.
void truchet_tile(canvas& c, int x0, int y0, bool flip) {
    const uint32_t ground = rgb(14, 59, 67), arc = rgb(224, 176, 64), glow = rgb(60, 110, 100);
    c.rect(x0, y0, 16, 16, ground);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            double px = x + 0.5, py = y + 0.5;
            double ax = flip ? 16 : 0;  // corners the arcs are centred on
            // The arcs are centred on two opposite corners, (0, 0) and (16, 16), or (16, 0) and
            // (0, 16) when flipped. Radius 8 makes them cross the sides at their midpoints. Pixel
            // (7, 0) unflipped has d1 of about 7.52, which is 0.48 off the arc and so gets its
            // colour.
            double d1 = std::hypot(px - ax, py), d2 = std::hypot(px - (16 - ax), py - 16);
            double d = std::min(std::fabs(d1 - 8), std::fabs(d2 - 8));
            if (d < 1.6)
                c.set(x0 + x, y0 + y, arc);
            else if (d < 3.0)
                c.set(x0 + x, y0 + y, glow);
        }
}

}  // namespace

canvas paint_tiles() {
    canvas c(128, 128);
    lcg r(12345);
    for (int j = 0; j < 8; ++j)
        for (int i = 0; i < 8; ++i) truchet_tile(c, i * 16, j * 16, r.next() & 1);
    return c;
}

canvas paint_shades() {
    const uint32_t hues[8] = {rgb(230, 40, 40),  rgb(240, 140, 30), rgb(240, 220, 40), rgb(60, 200, 70),
                              rgb(40, 200, 220), rgb(50, 90, 230),  rgb(160, 70, 220), rgb(170, 170, 170)};
    canvas c(512, 16);
    for (int x = 0; x < 512; ++x) {
        uint32_t hue = hues[x / 64];
        double t = (x % 64) / 63.0;
        // The first three quarters climb from a tenth of the hue to the full hue, the rest goes
        // towards white. At the last texel t is 1 and the weight 0.25 * 2.4 = 0.6, so red ends at
        // (245, 169, 169) and not at white.
        uint32_t col = t < 0.75 ? mix(scale(hue, 0.1), hue, t / 0.75) : mix(hue, rgb(255, 255, 255), (t - 0.75) * 2.4);
        for (int y = 0; y < 16; ++y) c.set(x, y, col);
    }
    return c;
}

canvas paint_banner() {
    canvas c(256, 128);
    for (int y = 0; y < 128; ++y) {
        uint32_t band = y < 40 ? rgb(120, 40, 160) : y < 88 ? rgb(240, 236, 224) : rgb(30, 120, 170);
        for (int x = 0; x < 256; ++x) {
            bool check = ((x / 8) + (y / 8)) & 1;
            c.set(x, y, (y < 40 || y >= 88) && check ? scale(band, 0.8) : band);
        }
    }
    std::vector<point> star;
    for (int k = 0; k < 10; ++k) {
        // Radii alternate between tips and notches; with y growing downwards, -pi / 2 puts the
        // first tip at the top, (128, 32).
        double a = -pi / 2 + k * pi / 5, r = k & 1 ? 14 : 34;
        star.push_back({128 + r * std::cos(a), 66 + r * std::sin(a)});
    }
    c.polygon(star, rgb(230, 160, 20));
    // Painted after the star, so both stripes cross its tips.
    c.rect(0, 38, 256, 2, rgb(40, 20, 60));
    c.rect(0, 88, 256, 2, rgb(40, 20, 60));
    return c;
}

canvas paint_background() {
    const int w = 640, h = 480, horizon = 330;
    canvas c(w, h);
    for (int y = 0; y < h; ++y) {
        // t stays 1 from the horizon down, and squaring it keeps the upper sky dark: row 165 has t
        // = 0.5 but a weight of only 0.25.
        double t = std::min(1.0, double(y) / horizon);
        uint32_t sky = mix(rgb(11, 8, 48), rgb(70, 50, 120), t * t);
        c.rect(0, y, w, 1, sky);
    }
    lcg r(20240601);
    for (int i = 0; i < 260; ++i) {  // stars
        int x = r.below(w), y = r.below(horizon - 20);
        double b = 0.35 + 0.65 * r.unit();
        uint32_t col = scale(rgb(255, 250, 230), b);
        c.set(x, y, col);
        if (b > 0.9) {
            c.blend(x - 1, y, col, 0.5), c.blend(x + 1, y, col, 0.5);
            c.blend(x, y - 1, col, 0.5), c.blend(x, y + 1, col, 0.5);
        }
    }
    const double mx = 340, my = 70, mr = 30;  // the moon and its glow
    for (int y = 0; y < 160; ++y)
        for (int x = 240; x < 440; ++x) {
            double d = std::hypot(x + 0.5 - mx, y + 0.5 - my);
            // The glow fades linearly from 0.22 at the rim to nothing at 78 pixels from the
            // centre; at 54 pixels the weight is 0.11. The loops above must cover that radius, or
            // the glow gets a straight edge.
            if (d > mr && d < mr * 2.6) c.blend(x, y, rgb(200, 190, 255), 0.22 * (1 - (d - mr) / (mr * 1.6)));
        }
    c.ellipse(mx, my, mr, mr, rgb(240, 236, 210));
    c.ellipse(mx - 9, my - 6, 6, 6, rgb(214, 208, 182));
    c.ellipse(mx + 10, my + 8, 8, 8, rgb(220, 214, 190));
    c.ellipse(mx + 4, my - 14, 3.5, 3.5, rgb(214, 208, 182));
    // Two rows of hills, the nearer one darker.
    for (int layer = 0; layer < 2; ++layer) {
        // Starting and ending at the bottom corners closes the wavy outline into a filled area,
        // which also hides the stars behind it.
        std::vector<point> hill{{0, double(h)}};
        for (int x = 0; x <= w; x += 4) {
            double y = layer == 0 ? 300 - 26 * std::sin(x * 0.011 + 0.7) - 14 * std::sin(x * 0.031)
                                  : 352 - 18 * std::sin(x * 0.017 + 2.1) - 9 * std::sin(x * 0.047);
            hill.push_back({double(x), y});
        }
        hill.push_back({double(w), double(h)});
        c.polygon(hill, layer == 0 ? rgb(28, 31, 80) : rgb(20, 34, 58));
    }
    // The ground: one even colour, so panels over it blend to a known colour.
    c.rect(0, 392, w, h - 392, rgb(18, 48, 30));
    c.rect(0, 392, w, 2, rgb(40, 80, 52));
    return c;
}

}  // namespace assets
