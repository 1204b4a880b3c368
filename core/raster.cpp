// raster.cpp
// The polygon rasteriser. A convex polygon of fixed-point vertices (x 16.16, y 28.4) is
// clipped against the vertical clip bounds, both chains from the topmost to the
// bottommost vertex are walked over the clipped list (indices wrapping), the first
// chain's edges fill the row-indexed span table, and the second chain's edges pair with it
// row by row, top to bottom, handing each non-empty span to the span routine. Attributes
// are interpolated as float32, four lanes per vector, with the rounding the design fixes
// (see the comments at each step); x is stepped in 16.16 integers.
//
// Spans are collected in a list of up to span_chunk and then handed out in order: one by
// one to the draw's routine, or all at once to the batch form of a fast built-in routine
// (span_routine, core/raster.h), which then checks the draw's buffers once instead of per span.
// Nothing reads the buffers between two spans, so the effects are those of one call per
// span; vary slot 16 holds each span's 1 / count when its routine runs (built-in routines
// do not read it, and a batch leaves the last span's value, as single calls would).
//
// Axis-aligned quads inside the clip band (sprites, glyphs, window cells) take a walk of
// their own with the general walk's results (walk_rect). Where their rows are one
// span_rect (core/raster.h) and the routine has a rect form, the rows go to it whole
// instead of as spans, so that it checks place, room and unit path once per quad; the
// span table still gets the rows as the walk leaves them.
//
// The fixed-point forms, the 15/16 prestep and why its products are 64-bit: core/fixed.h.
//
// [SECTION] working storage
// [SECTION] clipping in x
// [SECTION] edge set-up
// [SECTION] the walk
// [SECTION] draw
#include "core/raster.h"

#include <emmintrin.h>
#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include "core/fixed.h"
#include "core/pool.h"
#include "core/raster_walk.h"
#include "core/renderer.h"
#include "core/vary.h"

namespace plexo {

namespace {

// ---- [SECTION] working storage ----

// One row of the first chain: its x and its eight lanes, each group of four 16-byte aligned.
struct alignas(16) span_entry {
    int64_t x;
    int64_t unused;
    float lanes[8];
};
static_assert(sizeof(span_entry) == 48);

// Clipping a polygon against two vertical bounds emits at most two vertices per edge
// (a vertex inside the band and one crossing, or two crossings), so 21 input vertices
// give at most 42. Non-convex input is held to the same room.
constexpr int clip_capacity = 2 * raster_max_vertices;

// Spans collected before they are handed out.
constexpr int span_chunk = 64;

span_entry* span_table = nullptr;
tvertex* clip_list = nullptr;
plexo_span* span_list = nullptr;

// ---- [SECTION] clipping in x ----

struct clipper {
    tvertex* list;
    int n = 0;
    int top = -1, bottom = -1;

    // On equal y the later vertex wins, for the topmost and the bottommost alike.
    void emit(const tvertex& v) {
        list[n] = v;
        if (top < 0 || v.y <= list[top].y) top = n;
        if (bottom < 0 || v.y >= list[bottom].y) bottom = n;
        ++n;
    }

    // The point of edge a-b (a.x < b.x) at x = X: every other word is a's plus the
    // difference times f, f = (X - a.x) / (b.x - a.x) rounded to float32 (the 64-bit
    // mantissa quotient rounds to exactly that float), product and sum in double,
    // rounded to the nearest integer, ties to even.
    void crossing(const tvertex& a, const tvertex& b, int32_t X) {
        const long double q = static_cast<long double>(static_cast<int64_t>(X) - a.x) /
                              static_cast<long double>(static_cast<int64_t>(b.x) - a.x);
        const double f = static_cast<float>(q);
        auto word = [f](int32_t wa, int32_t wb) {
            const double d = static_cast<double>(static_cast<int64_t>(wb) - wa);
            return _mm_cvtsd_si32(_mm_set_sd(static_cast<double>(wa) + d * f));  // to nearest, ties to even
        };
        tvertex c;
        c.x = X;
        c.y = word(a.y, b.y);
        for (int i = 0; i < 6; ++i) c.attr[i] = word(a.attr[i], b.attr[i]);
        emit(c);
    }
};

// Edges are visited from the last vertex to vertex 0, then 0 to 1, and so on; each emits
// its first vertex (prev) when inside [L, R] and the crossings of the bounds it passes.
void clip_x(clipper& c, const tvertex* v, int32_t count, int32_t L, int32_t R) {
    const tvertex* prev = &v[count - 1];
    for (int32_t i = 0; i < count; ++i) {
        const tvertex* cur = &v[i];
        const bool prev_right = prev->x > cur->x;
        const tvertex& a = prev_right ? *cur : *prev;
        const tvertex& b = prev_right ? *prev : *cur;
        if (!(R < a.x || L > b.x)) {
            if (!(a.x < L) && !(b.x > R)) {
                c.emit(*prev);
            } else {
                if (L <= prev->x && prev->x <= R) c.emit(*prev);
                const bool cross_l = a.x < L, cross_r = b.x > R;
                if (cross_l && cross_r) {
                    // Both crossings, the one on prev's side first.
                    if (prev_right) {
                        c.crossing(a, b, R);
                        c.crossing(a, b, L);
                    } else {
                        c.crossing(a, b, L);
                        c.crossing(a, b, R);
                    }
                } else if (cross_l) {
                    c.crossing(a, b, L);
                } else {
                    c.crossing(a, b, R);
                }
            }
        }
        prev = cur;
    }
}

// ---- [SECTION] edge set-up ----

struct bounds {
    int64_t top, bottom;  // 28.4
};

// An edge after set-up (every field is set by setup_edge when it accepts the edge).
struct edge {
    int32_t first_row;
    int32_t rows;
    int64_t x, xs;
    __m128 lanes[2], steps[2];
};

// Lane groups a walk computes: both, or only lanes 0 to 3 (G = 1) for the built-in
// routines' batch forms, which read nothing else.
template <int G>
inline void vertex_lanes(const tvertex& v, __m128 out[2]) {
    out[0] = _mm_cvtepi32_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v.attr)));
    if constexpr (G == 2) out[1] = _mm_cvtepi32_ps(_mm_setr_epi32(v.attr[4], v.attr[5], 0, 0));
}

// The rows an edge from y = ay down to y = by covers inside the bounds (false for none);
// skip: y units from ay down to the bounds' top, > 0 when the top clips the edge.
bool edge_rows(int64_t ay, int64_t by, const bounds& bd, edge& e, int64_t& skip) {
    if (ay > bd.bottom || by < bd.top) return false;
    const int64_t E = by < bd.bottom ? by : bd.bottom;
    if (ay >= E) return false;
    skip = bd.top - ay;
    int64_t S = ay;
    if (skip >= 0) {
        if (E < bd.top) return false;
        S = bd.top;
    }
    const int64_t rows = row_of(E) - row_of(S);
    if (rows <= 0) return false;
    e.first_row = static_cast<int32_t>(row_of(S));
    e.rows = static_cast<int32_t>(rows);
    return true;
}

// The lanes of an edge from A to B: steps (B - A) * g, prestepped by frac/16 of a step and,
// when the top clips it, by skip/16 more (fv, sv), all in float32.
template <int G>
inline void edge_lanes(const tvertex& A, const tvertex& B, __m128 gv, __m128 fv, __m128 sv, bool skipped,
                       edge& e) {
    __m128 la[2], lb[2];
    vertex_lanes<G>(A, la);
    vertex_lanes<G>(B, lb);
    for (int i = 0; i < G; ++i) {
        e.steps[i] = _mm_mul_ps(_mm_sub_ps(lb[i], la[i]), gv);
        e.lanes[i] = _mm_add_ps(la[i], _mm_mul_ps(e.steps[i], fv));
        if (skipped) e.lanes[i] = _mm_add_ps(e.lanes[i], _mm_mul_ps(e.steps[i], sv));
    }
}

// Edge from its upper end A to its lower end B (in chain order; an edge that runs upward
// is skipped by the first test). False when the edge covers no row inside the bounds.
template <int G>
bool setup_edge(const tvertex& A, const tvertex& B, const bounds& bd, edge& e) {
    const int64_t ay = A.y, by = B.y;
    int64_t skip = 0;
    if (!edge_rows(ay, by, bd, e, skip)) return false;

    const int64_t DX = static_cast<int64_t>(B.x) - A.x;
    const int64_t DY = by - ay;  // >= 1 here
    // g = 16 / DY rounded to float32; lane steps (B - A) * g in float32; XS = DX * g with
    // DX exact, the product in double, rounded to nearest with ties to even.
    const float g = 16.0f / static_cast<float>(DY);
    e.xs = _mm_cvtsd_si64(_mm_set_sd(static_cast<double>(DX) * static_cast<double>(g)));  // to nearest, ties to even

    // Prestep to 15/16 of the first row below A: FRAC = 15 - (A.y mod 16).
    const int64_t frac = (~A.y) & 15;
    e.x = A.x + ((frac * e.xs) >> y_frac_bits);
    if (skip > 0) e.x += (e.xs * skip) >> y_frac_bits;
    edge_lanes<G>(A, B, _mm_set1_ps(g), _mm_set1_ps(static_cast<float>(frac) / 16.0f),
                  _mm_set1_ps(static_cast<float>(skip) * 0.0625f), skip > 0, e);
    return true;
}

// ---- [SECTION] the walk ----

// Where a walk's spans go: collected in span_list and handed out span_chunk at a time,
// one by one to the routine or all at once to its batch form; and the rows the first chain
// leaves in the span table.
template <int G>
struct span_sink {
    plexo_span* spans;
    span_entry* table;
    plexo_shader_proc shader;
    span_batch_proc batch;
    plexo_context& ctx;
    int m = 0;

    void hand_out() {
        if (batch) {
            if (ctx.vary) ctx.vary[PLEXO_VARY_INVCOUNT] = std::bit_cast<uint32_t>(spans[m - 1].inv_count);
            batch(spans, m, &ctx);
        } else {
            for (int i = 0; i < m; ++i) {
                if (ctx.vary) ctx.vary[PLEXO_VARY_INVCOUNT] = std::bit_cast<uint32_t>(spans[i].inv_count);
                shader(&spans[i], &ctx);
            }
        }
        m = 0;
    }
    void finish() {
        if (m) hand_out();
    }
    // A span from the left side's lanes to the right side's: step = (right - left) / count.
    void emit(int64_t first, int32_t cnt, float inv, __m128 left0, __m128 right0, __m128 left1, __m128 right1) {
        const __m128 iv = _mm_set1_ps(inv);
        plexo_span& sp = spans[m];
        _mm_store_ps(sp.start, left0);
        _mm_store_ps(sp.step, _mm_mul_ps(_mm_sub_ps(right0, left0), iv));
        if constexpr (G == 2) {
            _mm_store_ps(sp.start + 4, left1);
            _mm_store_ps(sp.step + 4, _mm_mul_ps(_mm_sub_ps(right1, left1), iv));
        }
        sp.count = cnt;
        sp.inv_count = inv;
        sp.reserved = 0;
        sp.first = static_cast<int32_t>(first);
        if (++m == span_chunk) hand_out();
    }
    // Row r of the first chain as the span table holds it (with lanes 0 to 3 only for a
    // batch form: lanes 4 to 7 keep an earlier polygon's, which only a non-convex polygon
    // could read back).
    void keep_row(int32_t r, int64_t x, __m128 l0, __m128 l1) {
        span_entry& s = table[r];
        s.x = x;
        _mm_store_ps(s.lanes, l0);
        if constexpr (G == 2) _mm_store_ps(s.lanes + 4, l1);
    }
};

// Both chains of the clipped list (n vertices, top index t, bottom index d), handing the
// spans to `shader`, or to its batch form when it has one (then with lanes 0 to 3 only).
template <int G>
void walk_chains(const raster_frame& frame, const tvertex* list, int n, int t, int d, const bounds& bd, int64_t L,
                 int64_t R, plexo_shader_proc shader, span_batch_proc batch, plexo_context& ctx) {
    // The chains walk the list with wrapping indices: forward from the top to the bottom
    // vertex, backward over the remaining edges. Edges that cover no row are left out.
    const int forward = d > t ? d - t : n - (t - d);
    const int backward = n - forward;
    edge fe[clip_capacity], be[clip_capacity];
    int nf = 0, nb = 0;
    for (int k = 0, i = t; k < forward; ++k) {
        const int j = i + 1 == n ? 0 : i + 1;
        nf += setup_edge<G>(list[i], list[j], bd, fe[nf]);
        i = j;
    }
    for (int k = 0, i = t; k < backward; ++k) {
        const int j = i == 0 ? n - 1 : i - 1;
        nb += setup_edge<G>(list[i], list[j], bd, be[nb]);
        i = j;
    }

    // Columns are held to the clip band: x stepped with a rounded XS can drift a few units
    // past a clipped end, which would otherwise start a span in the previous row's last pixel.
    const int64_t col_lo = column_of(L), col_hi = column_of(R);
    auto column = [&](int64_t x) {
        const int64_t col = column_of(x);
        return col < col_lo ? col_lo : (col > col_hi ? col_hi : col);
    };
    span_sink<G> out{span_list, span_table, shader, batch, ctx};

    if (nf == 1 && nb == 1 && fe[0].first_row == be[0].first_row && fe[0].rows == be[0].rows) {
        // One edge on each side over the same rows (rectangles, and every polygon with two
        // sides over its rows): both are stepped together, the first chain's rows still
        // written to the span table as the general walk leaves it.
        edge f = fe[0], e = be[0];
        int64_t first = static_cast<int64_t>(e.first_row) * frame.width;
        int32_t last_cnt = 0;
        float inv = 0.0f;
        for (int32_t r = e.first_row; r < e.first_row + e.rows; ++r) {
            out.keep_row(r, f.x, f.lanes[0], f.lanes[1]);
            const int64_t c1 = column(e.x), c2 = column(f.x);
            if (c1 != c2) {
                const int32_t cnt = static_cast<int32_t>(c1 < c2 ? c2 - c1 : c1 - c2);
                if (cnt != last_cnt) {  // rectangles: one division for all their rows
                    inv = 1.0f / static_cast<float>(cnt);
                    last_cnt = cnt;
                }
                if (c1 < c2) out.emit(first + c1, cnt, inv, e.lanes[0], f.lanes[0], e.lanes[1], f.lanes[1]);
                else out.emit(first + c2, cnt, inv, f.lanes[0], e.lanes[0], f.lanes[1], e.lanes[1]);
            }
            first += frame.width;
            f.x += f.xs;
            e.x += e.xs;
            f.lanes[0] = _mm_add_ps(f.lanes[0], f.steps[0]);
            e.lanes[0] = _mm_add_ps(e.lanes[0], e.steps[0]);
            if constexpr (G == 2) {
                f.lanes[1] = _mm_add_ps(f.lanes[1], f.steps[1]);
                e.lanes[1] = _mm_add_ps(e.lanes[1], e.steps[1]);
            }
        }
    } else {
        // First chain: every covered row gets the edge's x and lanes.
        for (int k = 0; k < nf; ++k) {
            edge f = fe[k];
            for (int32_t r = f.first_row; r < f.first_row + f.rows; ++r) {
                out.keep_row(r, f.x, f.lanes[0], f.lanes[1]);
                f.x += f.xs;
                f.lanes[0] = _mm_add_ps(f.lanes[0], f.steps[0]);
                if constexpr (G == 2) f.lanes[1] = _mm_add_ps(f.lanes[1], f.steps[1]);
            }
        }
        // Second chain: pair each row with the first chain's entry.
        for (int k = 0; k < nb; ++k) {
            edge e = be[k];
            int64_t first = static_cast<int64_t>(e.first_row) * frame.width;
            for (int32_t r = e.first_row; r < e.first_row + e.rows; ++r) {
                const span_entry& other = out.table[r];
                const int64_t c1 = column(e.x), c2 = column(other.x);
                if (c1 != c2) {
                    const int32_t cnt = static_cast<int32_t>(c1 < c2 ? c2 - c1 : c1 - c2);
                    const float inv = 1.0f / static_cast<float>(cnt);
                    const __m128 o0 = _mm_load_ps(other.lanes);
                    const __m128 o1 = G == 2 ? _mm_load_ps(other.lanes + 4) : o0;
                    if (c1 < c2) out.emit(first + c1, cnt, inv, e.lanes[0], o0, e.lanes[1], o1);
                    else out.emit(first + c2, cnt, inv, o0, e.lanes[0], o1, e.lanes[1]);
                }
                first += frame.width;
                e.x += e.xs;
                e.lanes[0] = _mm_add_ps(e.lanes[0], e.steps[0]);
                if constexpr (G == 2) e.lanes[1] = _mm_add_ps(e.lanes[1], e.steps[1]);
            }
        }
    }
    out.finish();
}

// The axis-aligned quad (pixel_quad, core/raster.h, and any quad of that shape): corners
// top left, top right, bottom right, bottom left with x1 < x2 and y1 < y2, all inside the
// clip band [L, R]. The general walk finds for it the top right and bottom right corners
// as topmost and bottommost (the later of equal ones), so its first chain is the right
// edge alone and its second the left edge alone (the two horizontal edges cover no row),
// both over the same rows: the walk above for one edge on each side. This is that walk
// without what cannot vary here: both edges are vertical, so their x step is 0, their
// columns are those of x1 and x2 on every row, inside the band, and so is the count.
// Every lane value, the spans and the span table come out as the general walk leaves them,
// bit for bit (tests/unit/raster holds the two against each other and the plain rasteriser).
inline bool is_rect(const tvertex* v) {
    return v[0].y == v[1].y && v[2].y == v[3].y && v[0].y < v[2].y && v[0].x == v[3].x && v[1].x == v[2].x &&
           v[0].x < v[1].x;
}

// The quad's two edges after set-up (f the right one, e the left one), its first column,
// its count and 1 / count.
struct rect_edges {
    edge f, e;
    int64_t column;
    int32_t cnt;
    float inv;
};

// setup_edge for the right edge (v[1] to v[2]) and the left one (v[0] to v[3]) at once:
// both span the same y, so their rows, g, prestep and skip are one; both are vertical, so
// their x step is 0 and their x that of their corners. False when the quad covers no row
// inside the bounds.
template <int G>
bool rect_setup(const tvertex* v, const bounds& bd, rect_edges& q) {
    const int64_t ay = v[0].y, by = v[2].y;
    int64_t skip = 0;
    if (!edge_rows(ay, by, bd, q.f, skip)) return false;
    q.e.first_row = q.f.first_row;
    q.e.rows = q.f.rows;
    const float g = 16.0f / static_cast<float>(by - ay);
    const int64_t frac = (~ay) & 15;
    const __m128 gv = _mm_set1_ps(g), fv = _mm_set1_ps(static_cast<float>(frac) / 16.0f);
    const __m128 sv = _mm_set1_ps(static_cast<float>(skip) * 0.0625f);
    edge_lanes<G>(v[1], v[2], gv, fv, sv, skip > 0, q.f);
    edge_lanes<G>(v[0], v[3], gv, fv, sv, skip > 0, q.e);
    q.f.x = v[1].x;
    q.e.x = v[0].x;
    q.f.xs = q.e.xs = 0;
    q.column = column_of(v[0].x);
    q.cnt = static_cast<int32_t>(column_of(v[1].x) - q.column);
    q.inv = q.cnt ? 1.0f / static_cast<float>(q.cnt) : 0.0f;
    return true;
}

// The first chain's rows in the span table (the right edge's x and lanes), as the walk leaves them.
template <int G>
void keep_rect_rows(const rect_edges& q, span_sink<G>& out) {
    edge f = q.f;
    for (int32_t r = f.first_row; r < f.first_row + f.rows; ++r) {
        out.keep_row(r, f.x, f.lanes[0], f.lanes[1]);
        f.lanes[0] = _mm_add_ps(f.lanes[0], f.steps[0]);
        if constexpr (G == 2) f.lanes[1] = _mm_add_ps(f.lanes[1], f.steps[1]);
    }
}

// The quad's spans, one per row (none when the count is 0).
template <int G>
void emit_rect_rows(const raster_frame& frame, const rect_edges& q, span_sink<G>& out) {
    if (!q.cnt) return;
    edge f = q.f, e = q.e;
    int64_t first = static_cast<int64_t>(e.first_row) * frame.width + q.column;
    for (int32_t r = 0; r < e.rows; ++r) {
        out.emit(first, q.cnt, q.inv, e.lanes[0], f.lanes[0], e.lanes[1], f.lanes[1]);
        first += frame.width;
        f.lanes[0] = _mm_add_ps(f.lanes[0], f.steps[0]);
        e.lanes[0] = _mm_add_ps(e.lanes[0], e.steps[0]);
        if constexpr (G == 2) {
            f.lanes[1] = _mm_add_ps(f.lanes[1], f.steps[1]);
            e.lanes[1] = _mm_add_ps(e.lanes[1], e.steps[1]);
        }
    }
}

template <int G>
void walk_rect(const raster_frame& frame, const tvertex* v, const bounds& bd, span_sink<G>& out) {
    rect_edges q;
    if (!rect_setup<G>(v, bd, q)) return;
    keep_rect_rows<G>(q, out);
    emit_rect_rows<G>(frame, q, out);
}

inline uint32_t bits_of_lane(__m128 v, int lane) {
    alignas(16) uint32_t w[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(w), _mm_castps_si128(v));
    return w[lane];
}

// Whether the quad's spans (lanes 0 to 3) are a span_rect's rows, and that rect. u (lane 1)
// steps by +0 down both edges, so every row has the same u and the same u step; v (lane
// 2) has the same start and step on both edges, so on every row both edges hold the same
// value and its step along the row is v - v = +0 (every lane value is finite: words below
// 2^31 plus steps below 2^36 a row over fewer than 2^28 + 4096 rows stay below 2^65). The
// rows' firsts must fit int32 as the spans' do.
bool as_span_rect(const raster_frame& frame, const rect_edges& q, span_rect& r) {
    if (!q.cnt) return false;
    const __m128 step = _mm_mul_ps(_mm_sub_ps(q.f.lanes[0], q.e.lanes[0]), _mm_set1_ps(q.inv));
    if (bits_of_lane(q.e.steps[0], 1) != 0 || bits_of_lane(q.f.steps[0], 1) != 0 ||
        bits_of_lane(q.e.lanes[0], 2) != bits_of_lane(q.f.lanes[0], 2) ||
        bits_of_lane(q.e.steps[0], 2) != bits_of_lane(q.f.steps[0], 2) || bits_of_lane(step, 2) != 0)
        return false;
    r.first = static_cast<int64_t>(q.e.first_row) * frame.width + q.column;
    r.stride = frame.width;
    r.count = q.cnt;
    r.rows = q.e.rows;
    if (r.first + static_cast<int64_t>(r.rows - 1) * r.stride + r.count > std::numeric_limits<int32_t>::max()) return false;
    alignas(16) float lanes[4], steps[4], row_steps[4];
    _mm_store_ps(lanes, q.e.lanes[0]);
    _mm_store_ps(steps, step);
    _mm_store_ps(row_steps, q.e.steps[0]);
    r.u = lanes[1];
    r.du = steps[1];
    r.v = lanes[2];
    r.dv = row_steps[2];
    r.inv_count = q.inv;
    return true;
}

// An axis-aligned quad inside the clip band through a batch form: its rows to the rect
// form as one span_rect where they are one and the routine has one, else (or where the
// rect form does not take it) its spans to the batch form, after the spans before it.
void draw_rect(const raster_frame& frame, const tvertex* v, const bounds& bd, span_sink<1>& out,
               span_rect_proc rect) {
    rect_edges q;
    if (!rect_setup<1>(v, bd, q)) return;
    keep_rect_rows<1>(q, out);
    span_rect r;
    if (rect && as_span_rect(frame, q, r)) {
        out.finish();
        if (out.ctx.vary) out.ctx.vary[PLEXO_VARY_INVCOUNT] = std::bit_cast<uint32_t>(r.inv_count);
        if (rect(&r, 1, &out.ctx) == 1) return;
    }
    emit_rect_rows<1>(frame, q, out);
}

raster_frame raster_frame_of(const trender& r) {
    return raster_frame{r.clip_left_fx, r.clip_right_fx, r.clip_top_fx, r.clip_bottom_fx, r.width, r.height};
}

// The clip rectangle as far as it lies inside the frame and the span table; a clip with
// left >= right holds no pixel (the bare algorithm would draw the strip between).
struct clip_band {
    int64_t L, R;
    bounds bd;
    bool empty;
};
clip_band clip_band_of(const raster_frame& frame) {
    const int64_t L = std::max<int64_t>(frame.clip_left_fx, 0);
    const int64_t R = std::min<int64_t>(frame.clip_right_fx, static_cast<int64_t>(frame.width) << x_frac_bits);
    const int32_t rows_max = std::min(frame.height, raster_max_rows);
    const bounds bd{std::max<int64_t>(frame.clip_top_fx, 0),
                    std::min<int64_t>(frame.clip_bottom_fx, static_cast<int64_t>(rows_max) << y_frac_bits)};
    return clip_band{L, R, bd, L >= R || rows_max <= 0};
}

bool tables_ready() { return span_table && clip_list && span_list; }

// An axis-aligned quad inside the clip band goes to walk_rect (see there).
bool rect_inside(const tvertex* v, const clip_band& c) {
    return is_rect(v) && v[0].x >= c.L && v[1].x <= c.R;
}

void polygon(const raster_frame& frame, const tvertex* v, int32_t count, plexo_shader_proc shader,
             span_batch_proc batch, span_rect_proc rect, plexo_context& ctx) {
    if (!tables_ready() || !v || !shader || count < 1 || count > raster_max_vertices) return;
    const clip_band band = clip_band_of(frame);
    if (band.empty) return;
    const int64_t L = band.L, R = band.R;
    const bounds& bd = band.bd;
    if (count == 4 && rect_inside(v, band)) {
        if (batch) {
            span_sink<1> out{span_list, span_table, shader, batch, ctx};
            draw_rect(frame, v, bd, out, rect);
            out.finish();
        } else {
            span_sink<2> out{span_list, span_table, shader, nullptr, ctx};
            walk_rect<2>(frame, v, bd, out);
            out.finish();
        }
        return;
    }

    // A polygon inside [L, R] clips to its own vertices, emitted from the last one on:
    // the walk then runs over the input itself, with the topmost and bottommost vertex
    // found in that emission order (the later one winning ties), as clip_x finds them.
    const tvertex* list = v;
    int n = count, t = -1, d = -1;
    bool inside = true;
    for (int32_t i = 0; i < count; ++i) inside = inside && v[i].x >= L && v[i].x <= R;
    if (inside) {
        for (int32_t k = 0, i = count - 1; k < count; ++k, i = k - 1) {
            if (t < 0 || v[i].y <= v[t].y) t = i;
            if (d < 0 || v[i].y >= v[d].y) d = i;
        }
    } else {
        clipper c{clip_list};
        clip_x(c, v, count, static_cast<int32_t>(L), static_cast<int32_t>(R));
        list = clip_list;
        n = c.n;
        t = c.top;
        d = c.bottom;
    }
    if (n == 0 || list[d].y < bd.top || list[t].y > bd.bottom || t == d) return;

    if (batch) walk_chains<1>(frame, list, n, t, d, bd, L, R, shader, batch, ctx);
    else walk_chains<2>(frame, list, n, t, d, bd, L, R, shader, nullptr, ctx);
}

}  // namespace

void raster_polygon(const raster_frame& frame, const tvertex* v, int32_t count, span_routine routine,
                    plexo_context& ctx) {
    polygon(frame, v, count, routine.proc, routine.batch, routine.rect, ctx);
}

// ---- [SECTION] draw ----

void raster_tables_create() {
    pool_alloc(span_table, static_cast<int32_t>(sizeof(span_entry) * raster_max_rows));
    pool_alloc(clip_list, static_cast<int32_t>(sizeof(tvertex) * clip_capacity));
    pool_alloc(span_list, static_cast<int32_t>(sizeof(plexo_span) * span_chunk));
}

void raster_tables_destroy() {
    pool_free(span_table);
    pool_free(clip_list);
    pool_free(span_list);
}

namespace {

// The last draw's resolved context, reused while the vary block, its buffer slots, the
// frame size and the designation table are what it was resolved from (text and sprites
// draw many small polygons in a row over the same buffers).
struct context_cache {
    bool valid = false;
    const uint32_t* vary = nullptr;
    uint32_t slots[PLEXO_BUFFER_SLOTS] = {};
    int32_t width = 0, height = 0;
    uint64_t changes = 0;
    plexo_context ctx{};
};
context_cache last_context;

plexo_context& resolved_context(const trender& renderer) {
    context_cache& c = last_context;
    if (!c.valid || c.vary != vary || c.width != renderer.width || c.height != renderer.height ||
        c.changes != designation_changes() || std::memcmp(c.slots, vary, sizeof c.slots) != 0) {
        resolve_context(c.ctx, renderer.width, renderer.height);
        c.vary = vary;
        std::memcpy(c.slots, vary, sizeof c.slots);
        c.width = renderer.width;
        c.height = renderer.height;
        c.changes = designation_changes();
        c.valid = true;
    }
    return c.ctx;
}

}  // namespace

void raster_draw(trender& renderer, const tvertex* vertices, int32_t count, uint32_t texture_desig,
                 span_routine routine) {
    if (!vary) return;
    vary[PLEXO_VARY_TARGET] = PLEXO_DESIG_CURRENT;
    vary[PLEXO_VARY_TEXTURE] = texture_desig;
    if (count < 1 || count > raster_max_vertices || !vertices || !routine.proc) return;
    // The built-in fast forms (the routines with a batch form) leave the context as they
    // get it; any other routine gets a copy of its own, since it receives the context writable.
    plexo_context& cached = resolved_context(renderer);
    if (routine.batch) {
        polygon(raster_frame_of(renderer), vertices, count, routine.proc, routine.batch, routine.rect, cached);
        return;
    }
    plexo_context ctx = cached;
    polygon(raster_frame_of(renderer), vertices, count, routine.proc, nullptr, nullptr, ctx);
}

void raster_draw_quads(trender& renderer, const std::array<tvertex, 4>* quads, int32_t count, uint32_t texture_desig,
                       span_routine routine) {
    if (count <= 0) return;
    if (!routine.proc || !routine.batch || !vary || !tables_ready()) {
        for (int32_t i = 0; i < count; ++i) raster_draw(renderer, quads[i].data(), 4, texture_desig, routine);
        return;
    }
    // Each of the draws would set slots 1 and 3 to these same values and find the same
    // context; the batch form sees the spans of all the quads in order, with nothing
    // between them, as it would see one draw's.
    vary[PLEXO_VARY_TARGET] = PLEXO_DESIG_CURRENT;
    vary[PLEXO_VARY_TEXTURE] = texture_desig;
    raster_quads(raster_frame_of(renderer), quads, count, routine, resolved_context(renderer));
}

void raster_quads(const raster_frame& frame, const std::array<tvertex, 4>* quads, int32_t count, span_routine routine,
                  plexo_context& ctx) {
    if (count <= 0 || !quads) return;
    if (!routine.batch) {
        for (int32_t i = 0; i < count; ++i) polygon(frame, quads[i].data(), 4, routine.proc, nullptr, nullptr, ctx);
        return;
    }
    if (!tables_ready() || !routine.proc) return;
    const clip_band band = clip_band_of(frame);
    if (band.empty) return;
    span_sink<1> out{span_list, span_table, routine.proc, routine.batch, ctx};
    // Rects wait for the rect form in order, a chunk at a time (its set-up made once per
    // chunk); spans and rects are handed out in drawing order, each kind after the other's.
    span_rect rects[span_chunk];
    const tvertex* rect_quads[span_chunk];
    int32_t pending = 0;
    auto hand_out_rects = [&] {
        for (int32_t k = 0; k < pending;) {
            if (ctx.vary) ctx.vary[PLEXO_VARY_INVCOUNT] = std::bit_cast<uint32_t>(rects[pending - 1].inv_count);
            k += routine.rect(rects + k, pending - k, &ctx);
            if (k < pending) {  // not taken: its spans (the span table has its rows already)
                rect_edges q;
                if (rect_setup<1>(rect_quads[k], band.bd, q)) emit_rect_rows<1>(frame, q, out);  // as before: it does
                out.finish();
                ++k;
            }
        }
        pending = 0;
    };
    for (int32_t i = 0; i < count; ++i) {
        const tvertex* v = quads[i].data();
        if (!rect_inside(v, band)) {
            hand_out_rects();
            out.finish();  // the spans so far first: the general walk hands out its own
            polygon(frame, v, 4, routine.proc, routine.batch, routine.rect, ctx);
            continue;
        }
        rect_edges q;
        if (!rect_setup<1>(v, band.bd, q)) continue;
        keep_rect_rows<1>(q, out);
        if (routine.rect && as_span_rect(frame, q, rects[pending])) {
            out.finish();
            rect_quads[pending] = v;
            if (++pending == span_chunk) hand_out_rects();
        } else {
            hand_out_rects();
            emit_rect_rows<1>(frame, q, out);
        }
    }
    hand_out_rects();
    out.finish();
}

}  // namespace plexo
