// plain_raster.h
// A test-only rasteriser written straight from the algorithm, as plainly as possible: no
// SIMD, no span table, no tripled list (indices wrap with a modulo), x of row k computed as
// x0 + k * XS instead of stepped. It lists the spans it would hand out, for comparison
// with the engine's rasteriser bit for bit.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>
#include "core/raster.h"
#include "core/raster_walk.h"

namespace plain {

// Turns a polygon in fixed point (x with 16 fraction bits, y with 4) into horizontal spans
// carrying eight interpolated float lanes. The outline is clipped to the left and right bounds
// first, while the vertical bounds are applied edge by edge. It is then split at its top and
// bottom vertices into two chains: the forward one stores x and lanes per row in a table, and the
// backward one reads them and emits a span where the two columns differ. The forward chain must
// therefore finish first.
struct span {
    int32_t first, count;
    float inv;
    float start[8], step[8];
    // Floats compare by their bits, so 0.0 and -0.0 differ while identical NaN patterns match.
    bool operator==(const span& o) const {
        return first == o.first && count == o.count && std::memcmp(&inv, &o.inv, 4) == 0 &&
               std::memcmp(start, o.start, sizeof start) == 0 && std::memcmp(step, o.step, sizeof step) == 0;
    }
};

// x0 and lanes belong to first_row; xs and steps are the change per row. Lanes 6 and 7 stay zero,
// since edge() loads only six attributes.
struct edge_rows {
    int64_t first_row = 0, rows = 0;
    int64_t x0 = 0, xs = 0;
    float lanes[8] = {}, steps[8] = {};
};

inline int32_t word(const plexo::tvertex& v, int i) { return i == 0 ? v.y : v.attr[i - 1]; }

// Expects A above B. A level or upward edge fails the A.y >= E test, so spans() can pass chain
// edges unchecked; e is meaningful only when this returns true.
inline bool edge(const plexo::tvertex& A, const plexo::tvertex& B, int64_t top, int64_t bottom, edge_rows& e) {
    if (A.y > bottom || B.y < top) return false;
    const int64_t E = std::min<int64_t>(B.y, bottom);
    if (A.y >= E) return false;
    const int64_t skip = top - A.y;
    int64_t S = A.y;
    if (skip >= 0) {
        if (E < top) return false;
        S = top;
    }
    e.first_row = S >> 4;
    // The row range is half-open: y from 168 to 328 gives rows 10 to 19, and the next edge down
    // starts at row 20. An edge within one row gives none.
    e.rows = (E >> 4) - (S >> 4);
    if (e.rows == 0) return false;
    const int64_t DX = int64_t(B.x) - A.x, DY = int64_t(B.y) - A.y;
    const float g = 16.0f / float(DY);
    float la[8] = {}, lb[8] = {};
    for (int i = 0; i < 6; ++i) {
        la[i] = float(A.attr[i]);
        lb[i] = float(B.attr[i]);
    }
    for (int i = 0; i < 8; ++i) e.steps[i] = (lb[i] - la[i]) * g;
    e.xs = std::llrint(double(DX) * double(g));
    // Sampling is at 15/16 of a row: A.y = 168 leaves remainder 8, so frac is 7 and x and lanes
    // advance 7/16 of a step. The added 16 keeps the remainder in 0 to 15 for negative y.
    const int64_t frac = 15 - (((A.y % 16) + 16) % 16);
    e.x0 = A.x + (frac * e.xs >> 4);
    for (int i = 0; i < 8; ++i) e.lanes[i] = la[i] + e.steps[i] * (float(frac) / 16.0f);
    if (skip > 0) {
        e.x0 += e.xs * skip >> 4;
        for (int i = 0; i < 8; ++i) e.lanes[i] = e.lanes[i] + e.steps[i] * (float(skip) * 0.0625f);
    }
    return true;
}

// The spans of one polygon. `table` stands for the row-indexed store that outlives a draw
// (rows a non-convex polygon's first chain misses keep what an earlier polygon left).
struct rasteriser {
    struct entry {
        int64_t x = 0;
        float lanes[8] = {};
    };
    std::vector<entry> table = std::vector<entry>(plexo::raster_max_rows);

    std::vector<span> spans(const plexo::raster_frame& f, const std::vector<plexo::tvertex>& in) {
        std::vector<span> out;
        if (in.empty() || in.size() > size_t(plexo::raster_max_vertices)) return out;
        const int64_t L = std::max<int64_t>(f.clip_left_fx, 0);
        const int64_t R = std::min<int64_t>(f.clip_right_fx, int64_t(f.width) << 16);
        const int64_t rows_max = std::min(f.height, plexo::raster_max_rows);
        const int64_t top = std::max<int64_t>(f.clip_top_fx, 0);
        const int64_t bottom = std::min<int64_t>(f.clip_bottom_fx, rows_max << 4);
        if (L >= R || rows_max <= 0) return out;

        // Clipping in x.
        std::vector<plexo::tvertex> v;
        auto cross = [&](const plexo::tvertex& a, const plexo::tvertex& b, int64_t X) {
            // The divisor is nonzero, because a bound is crossed only when a.x and b.x differ.
            // Rounding the fraction to float affects the resulting bits.
            const float fr = float((long double)(X - a.x) / (long double)(int64_t(b.x) - a.x));
            plexo::tvertex c{};
            c.x = int32_t(X);
            int32_t w[7];
            for (int i = 0; i < 7; ++i)
                w[i] = int32_t(std::nearbyint(double(word(a, i)) + double(int64_t(word(b, i)) - word(a, i)) * double(fr)));
            c.y = w[0];
            for (int i = 0; i < 6; ++i) c.attr[i] = w[i + 1];
            v.push_back(c);
        };
        const size_t count = in.size();
        for (size_t i = 0; i < count; ++i) {
            const plexo::tvertex& prev = in[(i + count - 1) % count];
            const plexo::tvertex& cur = in[i];
            // Ordering the ends left to right makes a crossing independent of the winding.
            const plexo::tvertex& a = prev.x > cur.x ? cur : prev;
            const plexo::tvertex& b = prev.x > cur.x ? prev : cur;
            if (R < a.x || L > b.x) continue;
            if (a.x >= L && b.x <= R) {
                v.push_back(prev);
                continue;
            }
            if (prev.x >= L && prev.x <= R) v.push_back(prev);
            const bool cl = a.x < L, cr = b.x > R;
            // An edge running right to left meets R before L; the crossings must follow that order
            // or the outline would double back.
            if (cl && cr && prev.x > cur.x) {
                cross(a, b, R);
                cross(a, b, L);
            } else {
                if (cl) cross(a, b, L);
                if (cr) cross(a, b, R);
            }
        }
        const int n = int(v.size());
        if (n == 0) return out;
        int t = 0, d = 0;
        for (int i = 0; i < n; ++i) {
            // Ties take the last index: y values 10, 10, 20, 20 give t = 1, d = 3 and fwd = 2.
            if (v[i].y <= v[t].y) t = i;
            if (v[i].y >= v[d].y) d = i;
        }
        if (v[d].y < top || v[t].y > bottom || t == d) return out;

        const int fwd = d > t ? d - t : n - (t - d);
        for (int k = 0; k < fwd; ++k) {
            edge_rows e;
            if (!edge(v[(t + k) % n], v[(t + k + 1) % n], top, bottom, e)) continue;
            float lanes[8];
            std::memcpy(lanes, e.lanes, sizeof lanes);
            for (int64_t r = 0; r < e.rows; ++r) {
                // The index stays within the table because top is at least 0 and bottom is capped
                // at rows_max.
                entry& en = table[size_t(e.first_row + r)];
                en.x = e.x0 + r * e.xs;
                std::memcpy(en.lanes, lanes, sizeof lanes);
                // Lanes are stepped by repeated addition because a product would round
                // differently; x is an integer, so its product is exact.
                for (int i = 0; i < 8; ++i) lanes[i] += e.steps[i];
            }
        }
        // The rounded xs can carry x past a bound even after clipping, hence the clamp. R >> 16 is
        // allowed as the exclusive end.
        auto col = [&](int64_t x) { return std::clamp<int64_t>(x >> 16, L >> 16, R >> 16); };
        for (int k = 0; k < n - fwd; ++k) {
            edge_rows e;
            if (!edge(v[(t - k + n) % n], v[(t - k - 1 + 2 * n) % n], top, bottom, e)) continue;
            float lanes[8];
            std::memcpy(lanes, e.lanes, sizeof lanes);
            for (int64_t r = 0; r < e.rows; ++r) {
                const int64_t row = e.first_row + r;
                const entry& other = table[size_t(row)];
                const int64_t c1 = col(e.x0 + r * e.xs), c2 = col(other.x);
                if (c1 != c2) {
                    // The smaller column supplies the start lanes, whichever chain it is on.
                    // Columns 19 and 10 give count 9, covering pixels 10 to 18.
                    const bool mine = c1 < c2;
                    const float* lf = mine ? lanes : other.lanes;
                    const float* rt = mine ? other.lanes : lanes;
                    span s;
                    s.count = int32_t(std::abs(c1 - c2));
                    s.inv = 1.0f / float(s.count);
                    for (int i = 0; i < 8; ++i) {
                        s.start[i] = lf[i];
                        s.step[i] = (rt[i] - lf[i]) * s.inv;
                    }
                    s.first = int32_t(row * f.width + std::min(c1, c2));
                    out.push_back(s);
                }
                // Runs even when the row gave no span, so the lanes stay in step with r.
                for (int i = 0; i < 8; ++i) lanes[i] += e.steps[i];
            }
        }
        return out;
    }
};

}  // namespace plain
