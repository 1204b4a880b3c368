// canvas.cpp
// Drawing primitives of the asset painters: hard-edged shapes and simple mixing.
#include "canvas.h"

#include <algorithm>
#include <cmath>

namespace assets {

// Shapes are drawn by testing pixel centres against the geometry, and colours are computed per
// channel in double, then clamped and rounded to 0..255. Ellipse, polygon and paste write through
// set, which drops pixels outside the canvas; rect clips its loops and writes to px directly. A
// line becomes a four-cornered polygon, or a disc when its length is zero.
static int clamp255(double v) { return int(std::lround(std::clamp(v, 0.0, 255.0))); }

uint32_t mix(uint32_t a, uint32_t b, double t) {
    return rgb(clamp255(red(a) + (red(b) - red(a)) * t), clamp255(green(a) + (green(b) - green(a)) * t),
               clamp255(blue(a) + (blue(b) - blue(a)) * t));
}

uint32_t scale(uint32_t c, double f) {
    return rgb(clamp255(red(c) * f), clamp255(green(c) * f), clamp255(blue(c) * f));
}

canvas::canvas(int w, int h, uint32_t fill) : width(w), height(h), px(size_t(w) * h, fill) {}

void canvas::blend(int x, int y, uint32_t c, double t) {
    if (inside(x, y)) set(x, y, mix(get(x, y), c, t));
}

void canvas::rect(int x, int y, int w, int h, uint32_t c) {
    // Clipping both ends keeps the unchecked index valid: x = -3 with w = 10 fills columns 0 to 6.
    for (int j = std::max(0, y); j < std::min(height, y + h); ++j)
        for (int i = std::max(0, x); i < std::min(width, x + w); ++i) px[size_t(j) * width + i] = c;
}

void canvas::ellipse(double cx, double cy, double rx, double ry, uint32_t c) {
    if (rx <= 0 || ry <= 0) return;
    for (int j = int(std::floor(cy - ry)); j <= int(std::ceil(cy + ry)); ++j)
        for (int i = int(std::floor(cx - rx)); i <= int(std::ceil(cx + rx)); ++i) {
            double dx = (i + 0.5 - cx) / rx, dy = (j + 0.5 - cy) / ry;
            if (dx * dx + dy * dy <= 1.0) set(i, j, c);
        }
}

void canvas::polygon(const std::vector<point>& pts, uint32_t c) {
    if (pts.size() < 3) return;
    double x0 = pts[0].x, x1 = x0, y0 = pts[0].y, y1 = y0;
    for (const point& p : pts) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    }
    for (int j = int(std::floor(y0)); j <= int(std::ceil(y1)); ++j)
        for (int i = int(std::floor(x0)); i <= int(std::ceil(x1)); ++i) {
            double px_ = i + 0.5, py = j + 0.5;
            bool in = false;
            // l trails k and starts at the last vertex, so the closing edge is tested too.
            for (size_t k = 0, l = pts.size() - 1; k < pts.size(); l = k++) {
                const point &a = pts[k], &b = pts[l];
                // An edge counts only when exactly one end lies below the centre's row, so
                // horizontal edges are skipped and b.y - a.y is never zero here.
                if ((a.y > py) != (b.y > py) && px_ < (b.x - a.x) * (py - a.y) / (b.y - a.y) + a.x) in = !in;
            }
            if (in) set(i, j, c);
        }
}

void canvas::line(point a, point b, double w, uint32_t c) {
    double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
    if (len == 0) {
        ellipse(a.x, a.y, w / 2, w / 2, c);
        return;
    }
    // Half the width along the unit normal: from (0, 0) to (10, 0) with w = 4 the corners lie at y
    // = 2 and y = -2.
    double nx = -dy / len * w / 2, ny = dx / len * w / 2;
    polygon({{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}}, c);
}

void canvas::paste(const canvas& src, int x, int y) {
    for (int j = 0; j < src.height; ++j)
        for (int i = 0; i < src.width; ++i) set(x + i, y + j, src.get(i, j));
}

}  // namespace assets
