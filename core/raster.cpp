// raster.cpp
// The polygon rasteriser. A convex polygon of fixed-point vertices (x 16.16, y 28.4) is
// clipped against the vertical clip bounds, its vertex list tripled so that both chains
// from the topmost to the bottommost vertex can be walked without wrapping, the first
// chain's edges fill the row-indexed span table, and the second chain's edges pair with it
// row by row, top to bottom, handing each non-empty span to the span routine. Attributes
// are interpolated as float32, four lanes per vector, with the rounding the design fixes
// (see the comments at each step); x is stepped in 16.16 integers.
//
// Fixed-point products are taken in 64 bits: the design's 32-bit products overflow for
// edges that start far above the clip (XS * SKIP) or are nearly horizontal (FRAC * XS),
// and give the same values wherever they do not.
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
#include <cmath>
#include "core/pool.h"
#include "core/raster_walk.h"
#include "core/renderer.h"
#include "shading/vary.h"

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
// give at most 42, and the tripled list 126. Non-convex input is held to the same room.
constexpr int clip_capacity = 2 * raster_max_vertices;

// The second chain's edge while its spans are handed out.
struct alignas(16) edge_state {
    float lanes[8];
    float steps[8];
    int64_t x;
    int64_t xs;
};

span_entry* span_table = nullptr;
tvertex* clip_list = nullptr;
edge_state* edge_steps = nullptr;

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
            return static_cast<int32_t>(std::nearbyint(static_cast<double>(wa) + d * f));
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

struct edge {
    int32_t first_row = 0;
    int32_t rows = 0;
    int64_t x = 0, xs = 0;
    __m128 lanes[2], steps[2];
};

inline void vertex_lanes(const tvertex& v, __m128 out[2]) {
    out[0] = _mm_cvtepi32_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(v.attr)));
    out[1] = _mm_cvtepi32_ps(_mm_setr_epi32(v.attr[4], v.attr[5], 0, 0));
}

// Edge from its upper end A to its lower end B (in chain order; an edge that runs upward
// is skipped by the first test). False when the edge covers no row inside the bounds.
bool setup_edge(const tvertex& A, const tvertex& B, const bounds& bd, edge& e) {
    const int64_t ay = A.y, by = B.y;
    if (ay > bd.bottom || by < bd.top) return false;
    const int64_t E = by < bd.bottom ? by : bd.bottom;
    if (ay >= E) return false;
    const int64_t skip = bd.top - ay;
    int64_t S = ay;
    if (skip >= 0) {
        if (E < bd.top) return false;
        S = bd.top;
    }
    const int64_t rows = (E >> 4) - (S >> 4);
    if (rows <= 0) return false;
    e.first_row = static_cast<int32_t>(S >> 4);
    e.rows = static_cast<int32_t>(rows);

    const int64_t DX = static_cast<int64_t>(B.x) - A.x;
    const int64_t DY = by - ay;  // >= 1 here
    // g = 16 / DY rounded to float32; lane steps (B - A) * g in float32; XS = DX * g with
    // DX exact, the product in double, rounded to nearest with ties to even.
    const float g = 16.0f / static_cast<float>(DY);
    __m128 la[2], lb[2];
    vertex_lanes(A, la);
    vertex_lanes(B, lb);
    const __m128 gv = _mm_set1_ps(g);
    for (int i = 0; i < 2; ++i) e.steps[i] = _mm_mul_ps(_mm_sub_ps(lb[i], la[i]), gv);
    e.xs = std::llrint(static_cast<double>(DX) * static_cast<double>(g));

    // Prestep to 15/16 of the first row below A: FRAC = 15 - (A.y mod 16).
    const int64_t frac = (~A.y) & 15;
    e.x = A.x + ((frac * e.xs) >> 4);
    const __m128 fv = _mm_set1_ps(static_cast<float>(frac) / 16.0f);
    for (int i = 0; i < 2; ++i) e.lanes[i] = _mm_add_ps(la[i], _mm_mul_ps(e.steps[i], fv));
    if (skip > 0) {
        e.x += (e.xs * skip) >> 4;
        const __m128 sv = _mm_set1_ps(static_cast<float>(skip) * 0.0625f);
        for (int i = 0; i < 2; ++i) e.lanes[i] = _mm_add_ps(e.lanes[i], _mm_mul_ps(e.steps[i], sv));
    }
    return true;
}

}  // namespace

// ---- [SECTION] the walk ----

raster_frame raster_frame_of(const trender& r) {
    return raster_frame{r.clip_left_fx, r.clip_right_fx, r.clip_top_fx, r.clip_bottom_fx, r.width, r.height};
}

void raster_polygon(const raster_frame& frame, const tvertex* v, int32_t count, plexo_shader_proc shader,
                    plexo_context& ctx) {
    if (!span_table || !clip_list || !edge_steps || !v || !shader || count < 1 || count > raster_max_vertices)
        return;
    // The clip rectangle as far as it lies inside the frame and the span table; a clip
    // with left >= right holds no pixel (the bare algorithm would draw the strip between).
    const int64_t L = std::max<int64_t>(frame.clip_left_fx, 0);
    const int64_t R = std::min<int64_t>(frame.clip_right_fx, static_cast<int64_t>(frame.width) << 16);
    const int32_t rows_max = std::min(frame.height, raster_max_rows);
    const bounds bd{std::max<int64_t>(frame.clip_top_fx, 0),
                    std::min<int64_t>(frame.clip_bottom_fx, static_cast<int64_t>(rows_max) << 4)};
    if (L >= R || rows_max <= 0) return;

    clipper c{clip_list};
    clip_x(c, v, count, static_cast<int32_t>(L), static_cast<int32_t>(R));
    const int n = c.n;
    if (n == 0 || clip_list[c.bottom].y < bd.top || clip_list[c.top].y > bd.bottom || c.top == c.bottom) return;

    for (int i = 0; i < n; ++i) clip_list[n + i] = clip_list[2 * n + i] = clip_list[i];
    const int t = c.top, d = c.bottom;
    const int forward = d > t ? d - t : n - (t - d);
    const int backward = n - forward;

    // First chain: every covered row gets the edge's x and lanes.
    for (int k = 0; k < forward; ++k) {
        edge e;
        if (!setup_edge(clip_list[n + t + k], clip_list[n + t + k + 1], bd, e)) continue;
        for (int32_t r = e.first_row; r < e.first_row + e.rows; ++r) {
            span_entry& s = span_table[r];
            s.x = e.x;
            _mm_store_ps(s.lanes, e.lanes[0]);
            _mm_store_ps(s.lanes + 4, e.lanes[1]);
            e.x += e.xs;
            e.lanes[0] = _mm_add_ps(e.lanes[0], e.steps[0]);
            e.lanes[1] = _mm_add_ps(e.lanes[1], e.steps[1]);
        }
    }

    // Second chain: pair each row with the first chain's entry. Columns are held to the
    // clip band: x stepped with a rounded XS can drift a few units past a clipped end,
    // which would otherwise start a span in the previous row's last pixel.
    const int64_t col_lo = L >> 16, col_hi = R >> 16;
    auto column = [&](int64_t x) {
        const int64_t col = x >> 16;
        return col < col_lo ? col_lo : (col > col_hi ? col_hi : col);
    };
    plexo_span sp{};
    edge_state& es = *edge_steps;
    for (int k = 0; k < backward; ++k) {
        edge e;
        if (!setup_edge(clip_list[n + t - k], clip_list[n + t - k - 1], bd, e)) continue;
        _mm_store_ps(es.steps, e.steps[0]);
        _mm_store_ps(es.steps + 4, e.steps[1]);
        _mm_store_ps(es.lanes, e.lanes[0]);
        _mm_store_ps(es.lanes + 4, e.lanes[1]);
        es.x = e.x;
        es.xs = e.xs;
        for (int32_t r = e.first_row; r < e.first_row + e.rows; ++r) {
            const span_entry& other = span_table[r];
            const int64_t c1 = column(es.x), c2 = column(other.x);
            if (c1 != c2) {
                const bool mine_left = c1 < c2;
                const float* left = mine_left ? es.lanes : other.lanes;
                const float* right = mine_left ? other.lanes : es.lanes;
                const int32_t cnt = static_cast<int32_t>(mine_left ? c2 - c1 : c1 - c2);
                const float inv = 1.0f / static_cast<float>(cnt);
                const __m128 iv = _mm_set1_ps(inv);
                const __m128 l0 = _mm_load_ps(left), l1 = _mm_load_ps(left + 4);
                _mm_store_ps(sp.start, l0);
                _mm_store_ps(sp.start + 4, l1);
                _mm_store_ps(sp.step, _mm_mul_ps(_mm_sub_ps(_mm_load_ps(right), l0), iv));
                _mm_store_ps(sp.step + 4, _mm_mul_ps(_mm_sub_ps(_mm_load_ps(right + 4), l1), iv));
                sp.count = cnt;
                sp.inv_count = inv;
                sp.first = static_cast<int32_t>(static_cast<int64_t>(r) * frame.width + (mine_left ? c1 : c2));
                if (ctx.vary) ctx.vary[PLEXO_VARY_INVCOUNT] = std::bit_cast<uint32_t>(inv);
                shader(&sp, &ctx);
            }
            es.x += es.xs;
            _mm_store_ps(es.lanes, _mm_add_ps(_mm_load_ps(es.lanes), _mm_load_ps(es.steps)));
            _mm_store_ps(es.lanes + 4, _mm_add_ps(_mm_load_ps(es.lanes + 4), _mm_load_ps(es.steps + 4)));
        }
    }
}

// ---- [SECTION] draw ----

void raster_tables_create() {
    pool_alloc(span_table, static_cast<int32_t>(sizeof(span_entry) * raster_max_rows));
    pool_alloc(clip_list, static_cast<int32_t>(sizeof(tvertex) * 3 * clip_capacity));
    pool_alloc(edge_steps, static_cast<int32_t>(sizeof(edge_state)));
}

void raster_tables_destroy() {
    pool_free(span_table);
    pool_free(clip_list);
    pool_free(edge_steps);
}

void raster_draw(trender& renderer, const tvertex* vertices, int32_t count, uint32_t texture,
                 plexo_shader_proc shader) {
    if (!vary) return;
    vary[PLEXO_VARY_TARGET] = PLEXO_DESIG_CURRENT;
    vary[PLEXO_VARY_TEXTURE] = texture;
    if (count < 1 || count > raster_max_vertices || !vertices || !shader) return;
    plexo_context ctx;
    resolve_context(ctx, renderer.width, renderer.height);
    raster_polygon(raster_frame_of(renderer), vertices, count, shader, ctx);
}

}  // namespace plexo
