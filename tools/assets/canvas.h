// canvas.h
// A plain 0x00RRGGBB picture that the asset painters draw into and core's image writers encode.
// Everything is deterministic: the same build writes the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace assets {

// The colour key of the 2D span routines: texels of exactly this value are not drawn.
constexpr uint32_t key_colour = 0x00FF00FF;

constexpr uint32_t rgb(int r, int g, int b) {
    return (uint32_t(r & 255) << 16) | (uint32_t(g & 255) << 8) | uint32_t(b & 255);
}
inline int red(uint32_t c) { return (c >> 16) & 255; }
inline int green(uint32_t c) { return (c >> 8) & 255; }
inline int blue(uint32_t c) { return c & 255; }

// a + (b - a) * t per channel, t in 0..1, rounded.
uint32_t mix(uint32_t a, uint32_t b, double t);
// Channels scaled by f and clamped to 0..255.
uint32_t scale(uint32_t c, double f);

struct point {
    double x, y;
};

struct canvas {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> px;  // row-major, width per row

    canvas(int w, int h, uint32_t fill = 0);

    bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    uint32_t get(int x, int y) const { return px[size_t(y) * width + x]; }
    void set(int x, int y, uint32_t c) {
        if (inside(x, y)) px[size_t(y) * width + x] = c;
    }
    // Mixes c over the pixel with weight t (0..1); pixels outside are ignored.
    void blend(int x, int y, uint32_t c, double t);

    void rect(int x, int y, int w, int h, uint32_t c);
    // Pixels whose centre lies inside the ellipse; hard edges, so colour-keyed sprites get
    // no fringe of mixed key colour.
    void ellipse(double cx, double cy, double rx, double ry, uint32_t c);
    // Pixels whose centre lies inside the polygon (even-odd rule), hard edges.
    void polygon(const std::vector<point>& pts, uint32_t c);
    // A line of the given width with hard edges.
    void line(point a, point b, double width, uint32_t c);
    // Copies src into this canvas with its top-left at (x, y).
    void paste(const canvas& src, int x, int y);
};

// A small deterministic generator (the same numbers on every machine).
struct lcg {
    uint32_t state;
    explicit lcg(uint32_t seed) : state(seed) {}
    uint32_t next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    double unit() { return double(next() & 0xFFFF) / 65535.0; }  // 0..1
    int below(int n) { return int(next() % uint32_t(n)); }
};

}  // namespace assets
