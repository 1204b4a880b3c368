// raster_test.cpp
// The rasteriser's spans: the designed cases, the clip rules, and the engine's walk held
// against the plain test rasteriser on random polygons.
#include <cmath>
#include <random>
#include "core/renderer.h"
#include "plain_raster.h"
#include "raster_fixture.h"

namespace raster_test {
namespace {

struct seen {
    plain::span s;
    uint32_t slot16;
};
std::vector<seen> spans;

void record(const plexo_span* sp, plexo_context* ctx) {
    plain::span s;
    s.first = sp->first;
    s.count = sp->count;
    s.inv = sp->inv_count;
    std::memcpy(s.start, sp->start, sizeof s.start);
    std::memcpy(s.step, sp->step, sizeof s.step);
    spans.push_back({s, ctx->vary ? ctx->vary[PLEXO_VARY_INVCOUNT] : 0});
}

tvertex vtx(double x, double y, std::initializer_list<int32_t> attr = {}) {
    tvertex v{};
    v.x = int32_t(std::lround(x * 65536));
    v.y = int32_t(std::lround(y * 16));
    int i = 0;
    for (int32_t a : attr) v.attr[i++] = a;
    return v;
}

raster_frame frame640() {
    return raster_frame{0, 640 << 16, 0, 480 << 4, 640, 480};
}

class raster : public engine_test {
protected:
    plexo_context ctx{};
    void SetUp() override {
        engine_test::SetUp();
        ctx.vary = vary;
        spans.clear();
    }
    std::vector<seen> draw(const raster_frame& f, std::vector<tvertex> v) {
        spans.clear();
        raster_polygon(f, v.data(), int32_t(v.size()), record, ctx);
        return spans;
    }
    static std::vector<tvertex> reversed(std::vector<tvertex> v) { return {v.rbegin(), v.rend()}; }
};

TEST_F(raster, TriangleGivesNineSpansInEitherWinding) {
    const std::vector<tvertex> tri = {vtx(10, 10), vtx(20, 10), vtx(10, 20)};
    for (const auto& v : {tri, reversed(tri)}) {
        const auto s = draw(frame640(), v);
        ASSERT_EQ(s.size(), 9u);
        for (int r = 0; r < 9; ++r) {
            EXPECT_EQ(s[r].s.first, (10 + r) * 640 + 10) << r;
            EXPECT_EQ(s[r].s.count, 9 - r) << r;
        }
    }
}

TEST_F(raster, HalfRowVertexPresteps) {
    // y = 10.5 (168): the edge starts on row 10, sampled 7/16 of a row below the vertex.
    const std::vector<tvertex> quad = {vtx(0, 10.5, {0}), vtx(8, 10.5, {0}), vtx(8, 20.5, {160}), vtx(0, 20.5, {160})};
    const auto s = draw(frame640(), quad);
    ASSERT_EQ(s.size(), 10u);
    for (int r = 0; r < 10; ++r) {
        EXPECT_EQ(s[r].s.first, (10 + r) * 640);
        EXPECT_EQ(s[r].s.start[0], 7.0f + 16.0f * r);  // lane step per row 160 * (16 / 160) = 16
    }
}

TEST_F(raster, WideQuadIsClippedToTheFrame) {
    const std::vector<tvertex> quad = {vtx(-10, 100), vtx(650, 100), vtx(650, 110), vtx(-10, 110)};
    for (const auto& v : {quad, reversed(quad)}) {
        const auto s = draw(frame640(), v);
        ASSERT_EQ(s.size(), 10u);
        for (int r = 0; r < 10; ++r) {
            EXPECT_EQ(s[r].s.first, (100 + r) * 640);
            EXPECT_EQ(s[r].s.count, 640);
        }
    }
}

TEST_F(raster, NothingForDegenerateOrOutsidePolygons) {
    const raster_frame clip{100 << 16, 200 << 16, 100 << 4, 200 << 4, 640, 480};
    const std::vector<std::vector<tvertex>> cases = {
        {vtx(10, 120), vtx(90, 120), vtx(50, 180)},     // left of clip_left
        {vtx(210, 120), vtx(290, 120), vtx(250, 180)},  // right of clip_right
        {vtx(120, 10), vtx(180, 10), vtx(150, 90)},     // above clip_top
        {vtx(120, 210), vtx(180, 210), vtx(150, 290)},  // below clip_bottom
        {vtx(120, 150), vtx(180, 150), vtx(150, 150)},  // a horizontal line
        {vtx(120, 150.2), vtx(180, 150.2), vtx(150, 150.9)},  // within one row: no row sampled
        {vtx(150, 120), vtx(150, 180), vtx(150, 150)},  // zero width
        {},
    };
    for (const auto& v : cases) EXPECT_TRUE(draw(clip, v).empty());
    // Too many vertices: nothing, even for a valid shape.
    std::vector<tvertex> many;
    for (int i = 0; i < 22; ++i) many.push_back(vtx(150 + 40 * std::cos(i * 0.285), 150 + 40 * std::sin(i * 0.285)));
    EXPECT_TRUE(draw(clip, many).empty());
    many.pop_back();
    EXPECT_FALSE(draw(clip, many).empty());
    // A clip rectangle with left beyond right holds no pixel.
    const raster_frame crossed{200 << 16, 100 << 16, 0, 480 << 4, 640, 480};
    EXPECT_TRUE(draw(crossed, {vtx(0, 10), vtx(300, 10), vtx(300, 40), vtx(0, 40)}).empty());
}

TEST_F(raster, SlotSixteenHoldsTheReciprocal) {
    const auto s = draw(frame640(), {vtx(4, 4), vtx(8, 4), vtx(8, 5), vtx(4, 5)});
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].s.count, 4);
    EXPECT_EQ(s[0].slot16, float_bits(0.25f));
    EXPECT_EQ(vary[PLEXO_VARY_INVCOUNT], float_bits(0.25f));
    EXPECT_EQ(s[0].s.inv, 0.25f);
}

TEST_F(raster, EightByEightQuadLanes) {
    const std::vector<tvertex> quad = {vtx(0, 0, {0, 0, 0}), vtx(8, 0, {0, 8, 0}), vtx(8, 8, {0, 8, 8}),
                                       vtx(0, 8, {0, 0, 8})};
    const auto s = draw(frame640(), quad);
    ASSERT_EQ(s.size(), 8u);
    EXPECT_EQ(s[0].s.first, 0);
    EXPECT_EQ(s[0].s.count, 8);
    EXPECT_EQ(s[0].s.start[1], 0.0f);
    EXPECT_EQ(s[0].s.step[1], 1.0f);
    EXPECT_EQ(s[0].s.start[2], 0.9375f);
    EXPECT_EQ(s[0].s.step[2], 0.0f);
}

TEST_F(raster, ColumnsStayInsideTheClipBand) {
    // A nearly vertical edge ending on the left bound: XS rounds -0.625 to -1 per row, so the
    // stepped x runs about 180 units past the bound by the last row.
    const int32_t L = 100 << 16;
    const raster_frame f{L, 640 << 16, 0, 480 << 4, 640, 480};
    std::vector<tvertex> v = {{L + 300, 0, {}}, {L + (20 << 16), 0, {}}, {L + (20 << 16), 480 * 16, {}}, {L, 480 * 16, {}}};
    for (const auto& poly : {v, reversed(v)}) {
        const auto s = draw(f, poly);
        ASSERT_EQ(s.size(), 480u);
        for (size_t r = 0; r < s.size(); ++r) {
            EXPECT_EQ(s[r].s.first, int32_t(r) * 640 + 100) << r;
            EXPECT_EQ(s[r].s.count, 20) << r;
        }
    }
}

TEST_F(raster, DrawSetsSlotsOneAndThreeEvenWhenNothingIsDrawn) {
    trender r(64, 48);
    const std::vector<tvertex> outside = {vtx(-50, 1), vtx(-40, 1), vtx(-45, 9)};
    for (uint32_t tex : {texture_designation(31), texture_designation(0), uint32_t(PLEXO_DESIG_FONT0 + 3), 12345u}) {
        vary[PLEXO_VARY_TARGET] = 77;
        vary[PLEXO_VARY_TEXTURE] = 77;
        spans.clear();
        raster_draw(r, outside.data(), 3, tex, record);
        EXPECT_TRUE(spans.empty());
        EXPECT_EQ(vary[PLEXO_VARY_TARGET], uint32_t(PLEXO_DESIG_CURRENT));
        EXPECT_EQ(vary[PLEXO_VARY_TEXTURE], tex);
    }
    EXPECT_EQ(texture_designation(31), 47u);
    EXPECT_EQ(texture_designation(0), 16u);  // ids are checked by the methods, not here
    // A draw resolves the context once: the routine finds the renderer's colour buffer.
    const std::vector<tvertex> inside = {vtx(1, 1), vtx(9, 1), vtx(9, 3), vtx(1, 3)};
    raster_draw(r, inside.data(), 4, 0, [](const plexo_span* sp, plexo_context* c) {
        EXPECT_EQ(c->frame_width, 64);
        EXPECT_EQ(c->frame_height, 48);
        EXPECT_EQ(c->buffer[PLEXO_VARY_TARGET].size, 64 * 48 * 4);
        reinterpret_cast<uint32_t*>(c->buffer[PLEXO_VARY_TARGET].data)[sp->first] = 0xABCDEF;
    });
    EXPECT_EQ(r.current[1 * 64 + 1], 0xABCDEFu);
    EXPECT_EQ(r.current[2 * 64 + 1], 0xABCDEFu);
    EXPECT_EQ(vary[PLEXO_VARY_TEXTURE], 0u);
}

// Draws in a row reuse the resolved context only while it is current: a new texel block
// under the same designation, a vary slot pointed elsewhere, a routine that scribbled on
// the context it was given, and the built-in routines' batch forms all see the truth.
TEST_F(raster, EachDrawSeesTheCurrentBuffers) {
    trender r(16, 4);
    const std::vector<tvertex> quad = {vtx(0, 0, {0, 0, 0}), vtx(4, 0, {0, 4, 0}), vtx(4, 1, {0, 4, 1}),
                                       vtx(0, 1, {0, 0, 1})};
    static uint8_t* seen_texels;
    auto look = [](const plexo_span*, plexo_context* c) {
        seen_texels = c->buffer[PLEXO_VARY_TEXTURE].data;
        c->buffer[PLEXO_VARY_TEXTURE].data = nullptr;  // a careless routine
    };
    uint32_t *a = nullptr, *b = nullptr;
    pool_alloc(a, 512 * 512 * 4);
    pool_alloc(b, 512 * 512 * 4);
    auto designate = [](uint32_t* t) {
        designation_set(PLEXO_DESIG_TEXTURE0 + 5, buffer_of(t, 512 * 512 * 4, 512, 512));
    };
    designate(a);
    raster_draw(r, quad.data(), 4, texture_designation(5), look);
    EXPECT_EQ(seen_texels, reinterpret_cast<uint8_t*>(a));
    raster_draw(r, quad.data(), 4, texture_designation(5), look);  // not the scribbled copy
    EXPECT_EQ(seen_texels, reinterpret_cast<uint8_t*>(a));
    designate(b);
    raster_draw(r, quad.data(), 4, texture_designation(5), look);
    EXPECT_EQ(seen_texels, reinterpret_cast<uint8_t*>(b));

    // "shader2d" through its batch form: texel 1 of row 0 of whichever block is current.
    a[1] = 0x111111;
    b[1] = 0x222222;
    const span_routine s2d = builtin_form(builtin("shader2d"), true);
    raster_draw(r, quad.data(), 4, texture_designation(5), s2d);
    EXPECT_EQ(r.current[1], 0x222222u);
    designate(a);
    raster_draw(r, quad.data(), 4, texture_designation(5), s2d);
    EXPECT_EQ(r.current[1], 0x111111u);
    // The depth slot pointed at another buffer between draws.
    vary[PLEXO_VARY_ZBUFFER] = PLEXO_DESIG_TEXTURE0 + 5;
    raster_draw(r, quad.data(), 4, texture_designation(5), look);
    raster_draw(r, quad.data(), 4, texture_designation(5), [](const plexo_span*, plexo_context* c) {
        seen_texels = c->buffer[PLEXO_VARY_ZBUFFER].data;
    });
    EXPECT_EQ(seen_texels, reinterpret_cast<uint8_t*>(a));
    designation_clear(PLEXO_DESIG_TEXTURE0 + 5);
    pool_free(a);
    pool_free(b);
}

// ---- against the plain rasteriser ----

struct random_polygons {
    std::mt19937 rng;
    explicit random_polygons(uint32_t seed) : rng(seed) {}
    int32_t in(int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); }

    raster_frame frame() {
        raster_frame f;
        f.width = in(1, 700);
        f.height = in(1, 520);
        const int32_t l = in(-5, f.width), r = in(-5, f.width + 5), t = in(-5, f.height), b = in(-5, f.height + 5);
        f.clip_left_fx = l << 16;
        f.clip_right_fx = r << 16;
        f.clip_top_fx = t << 4;
        f.clip_bottom_fx = b << 4;
        if (in(0, 3) == 0) f = raster_frame{0, f.width << 16, 0, f.height << 4, f.width, f.height};
        return f;
    }
    std::vector<tvertex> polygon(const raster_frame& f) {
        const int kind = in(0, 9);
        const int n = kind == 9 ? in(1, 21) : in(3, 8);
        std::vector<tvertex> v(static_cast<size_t>(n));
        if (kind < 6) {
            // Convex: points on an ellipse in angle order.
            const double cx = in(-100, f.width + 100), cy = in(-100, f.height + 100);
            const double rx = in(0, 400) + in(0, 65535) / 65536.0, ry = in(0, 300) + in(0, 15) / 16.0;
            std::vector<double> a;
            for (int i = 0; i < n; ++i) a.push_back(std::uniform_real_distribution<double>(0, 6.2831853)(rng));
            std::sort(a.begin(), a.end());
            for (int i = 0; i < n; ++i) {
                v[size_t(i)].x = int32_t(std::lround((cx + rx * std::cos(a[size_t(i)])) * 65536));
                v[size_t(i)].y = int32_t(std::lround((cy + ry * std::sin(a[size_t(i)])) * 16));
            }
        } else {
            // Anything: non-convex, far outside, extreme fixed-point values.
            for (auto& p : v) {
                p.x = in(0, 4) == 0 ? in(INT32_MIN, INT32_MAX) : in(-200 << 16, (f.width + 200) << 16);
                p.y = in(0, 4) == 0 ? in(INT32_MIN, INT32_MAX) : in(-200 << 4, (f.height + 200) << 4);
            }
        }
        for (auto& p : v)
            for (int32_t& a : p.attr) a = in(0, 3) == 0 ? in(INT32_MIN, INT32_MAX) : in(-70000, 70000);
        return v;
    }
};

TEST_F(raster, MatchesThePlainRasteriser) {
    plain::rasteriser plain_r;
    random_polygons g(20240611);
    int drawn = 0;
    for (int i = 0; i < 4000; ++i) {
        const raster_frame f = g.frame();
        const auto v = g.polygon(f);
        const auto got = draw(f, v);
        const auto want = plain_r.spans(f, v);
        ASSERT_EQ(got.size(), want.size()) << "case " << i;
        for (size_t k = 0; k < got.size(); ++k) {
            ASSERT_TRUE(got[k].s == want[k]) << "case " << i << " span " << k;
            ASSERT_EQ(got[k].slot16, float_bits(want[k].inv));
            // Every span lies in one row, inside the clip band and the frame.
            const int32_t row = got[k].s.first / f.width, col = got[k].s.first % f.width;
            ASSERT_GE(got[k].s.count, 1);
            ASSERT_GE(col, std::max(f.clip_left_fx >> 16, 0));
            ASSERT_LE(col + got[k].s.count, std::min(f.clip_right_fx >> 16, f.width));
            ASSERT_GE(row, std::max(f.clip_top_fx >> 4, 0));
            ASSERT_LT(row, std::min(f.clip_bottom_fx >> 4, f.height));
        }
        drawn += !got.empty();
    }
    EXPECT_GT(drawn, 1000);  // the cases do reach the span routine
}

// Axis-aligned quads (sprites, glyphs, window cells) take a walk of their own; it must give
// the general walk's spans bit for bit. The general walk sees the same quad when its corners
// start from another one (bottom left), and the plain rasteriser sees it as it is. Every
// fractional offset of the top and bottom edge, random fractions of the sides, clip
// rectangles cutting any side or none, attributes anywhere, and the batch form (lanes 0 to
// 3) as well as single spans.
std::vector<plain::span> batch_spans;
std::vector<bool> from_rect;  // batch_spans[k] came from a rect form (below)
void record_batch(const plexo_span* sp, int32_t count, plexo_context*) {
    for (int32_t i = 0; i < count; ++i) {
        plain::span s;
        s.first = sp[i].first;
        s.count = sp[i].count;
        s.inv = sp[i].inv_count;
        std::memcpy(s.start, sp[i].start, 16);  // a batch form gets lanes 0 to 3
        std::memcpy(s.step, sp[i].step, 16);
        batch_spans.push_back(s);
        from_rect.push_back(false);
    }
}

// A rect form that writes out the rows it is handed by span_rect's rules (lanes 1 and 2,
// the steps of u and v) among the batch form's spans, or refuses every rect while
// `refuse_rects` is set; slot 16 must hold the last rect's 1 / count when it is called.
bool refuse_rects = false;
int rect_rows_seen = 0;
int32_t record_rect(const span_rect* q, int32_t count, plexo_context* ctx) {
    if (refuse_rects) return 0;
    EXPECT_EQ(ctx->vary[PLEXO_VARY_INVCOUNT], float_bits(q[count - 1].inv_count));
    for (int32_t i = 0; i < count; ++i) {
        float v = q[i].v;
        for (int32_t r = 0; r < q[i].rows; ++r, v += q[i].dv) {
            plain::span s;
            s.first = int32_t(q[i].first + int64_t(r) * q[i].stride);
            s.count = q[i].count;
            s.inv = q[i].inv_count;
            s.start[1] = q[i].u;
            s.step[1] = q[i].du;
            s.start[2] = v;
            s.step[2] = 0.0f;
            batch_spans.push_back(s);
            from_rect.push_back(true);
            ++rect_rows_seen;
        }
    }
    return count;
}

TEST_F(raster, AxisAlignedQuadsGiveTheGeneralWalksSpans) {
    plain::rasteriser plain_r;
    random_polygons g(1501);
    int cases = 0, drawn = 0, own_walk = 0;
    for (int top_frac = 0; top_frac < 16; ++top_frac) {
        for (int bottom_frac = 0; bottom_frac < 16; ++bottom_frac) {
            for (int i = 0; i < 12; ++i, ++cases) {
                raster_frame f = g.frame();
                if (g.in(0, 1)) f = raster_frame{0, f.width << 16, 0, f.height << 4, f.width, f.height};
                const int32_t x1 = (g.in(-40, f.width + 10) << 16) | (g.in(0, 3) ? g.in(0, 65535) : 0);
                const int32_t x2 = x1 + (g.in(0, 2) ? g.in(1, 120 << 16) : g.in(1, 2) << 16);
                const int32_t y1 = (g.in(-40, f.height + 10) << 4) | top_frac;
                const int32_t y2 = std::max(y1 + 1, ((y1 >> 4) + g.in(0, 60)) << 4 | bottom_frac);
                tvertex c[4] = {};  // top left, top right, bottom right, bottom left
                const int32_t u1 = g.in(-600, 600), u2 = g.in(0, 3) ? u1 + (x2 - x1) / 65536 : g.in(-70000, 70000);
                const int32_t v1 = g.in(-600, 600), v2 = g.in(0, 3) ? v1 + (y2 - y1) / 16 : g.in(-70000, 70000);
                const int32_t xs[4] = {x1, x2, x2, x1}, ys[4] = {y1, y1, y2, y2};
                const int32_t us[4] = {u1, u2, u2, u1}, vs[4] = {v1, v1, v2, v2};
                for (int k = 0; k < 4; ++k) {
                    c[k].x = xs[k];
                    c[k].y = ys[k];
                    for (int32_t& a : c[k].attr) a = g.in(-1000, 1000);
                    if (g.in(0, 1)) {  // the shape of pixel_quad: u across, v down, the rest the same
                        c[k].attr[1] = us[k];
                        c[k].attr[2] = vs[k];
                    }
                }
                if (g.in(0, 5) == 0) {  // v along the top edge alike, down the sides not; u down the sides alike or not
                    c[1].attr[2] = c[0].attr[2];
                    if (g.in(0, 1)) {
                        c[3].attr[1] = c[0].attr[1];
                        c[2].attr[1] = c[1].attr[1];
                    } else {
                        c[3].attr[2] = c[2].attr[2] = c[0].attr[2];
                    }
                }
                if (g.in(0, 1)) {
                    for (int k = 1; k < 4; ++k) {
                        c[k].attr[0] = c[0].attr[0];
                        for (int a = 3; a < 6; ++a) c[k].attr[a] = c[0].attr[a];
                    }
                }
                const std::vector<tvertex> quad(c, c + 4), general = {c[3], c[0], c[1], c[2]};
                const auto got = draw(f, quad);
                const auto walk = draw(f, general);
                const auto want = plain_r.spans(f, quad);
                ASSERT_EQ(got.size(), want.size()) << "case " << cases;
                ASSERT_EQ(walk.size(), want.size()) << "case " << cases;
                for (size_t k = 0; k < got.size(); ++k) {
                    ASSERT_TRUE(got[k].s == want[k]) << "case " << cases << " span " << k;
                    ASSERT_TRUE(walk[k].s == want[k]) << "case " << cases << " span " << k;
                    ASSERT_EQ(got[k].slot16, walk[k].slot16);
                }
                // The batch form: the same spans, lanes 0 to 3.
                batch_spans.clear();
                from_rect.clear();
                raster_polygon(f, quad.data(), 4, span_routine{record, record_batch}, ctx);
                ASSERT_EQ(batch_spans.size(), want.size()) << "case " << cases;
                for (size_t k = 0; k < want.size(); ++k) {
                    ASSERT_EQ(batch_spans[k].first, want[k].first);
                    ASSERT_EQ(batch_spans[k].count, want[k].count);
                    ASSERT_EQ(float_bits(batch_spans[k].inv), float_bits(want[k].inv));
                    ASSERT_EQ(std::memcmp(batch_spans[k].start, want[k].start, 16), 0) << "case " << cases;
                    ASSERT_EQ(std::memcmp(batch_spans[k].step, want[k].step, 16), 0) << "case " << cases;
                }
                // The rect form (taking every rect, or refusing them): the same spans in order.
                refuse_rects = g.in(0, 3) == 0;
                batch_spans.clear();
                from_rect.clear();
                raster_polygon(f, quad.data(), 4, span_routine{record, record_batch, record_rect}, ctx);
                ASSERT_EQ(batch_spans.size(), want.size()) << "case " << cases;
                for (size_t k = 0; k < want.size(); ++k) {
                    const plain::span &a = batch_spans[k], &b = want[k];
                    ASSERT_EQ(a.first, b.first) << "case " << cases;
                    ASSERT_EQ(a.count, b.count);
                    ASSERT_EQ(float_bits(a.inv), float_bits(b.inv));
                    const int lo = from_rect[k] ? 1 : 0, hi = from_rect[k] ? 3 : 4;  // the lanes each gives
                    for (int l = lo; l < hi; ++l) {
                        ASSERT_EQ(float_bits(a.start[l]), float_bits(b.start[l])) << "case " << cases << " lane " << l;
                        ASSERT_EQ(float_bits(a.step[l]), float_bits(b.step[l])) << "case " << cases << " lane " << l;
                    }
                }
                drawn += !got.empty();
                const int64_t L = std::max(f.clip_left_fx, 0), R = std::min<int64_t>(f.clip_right_fx, int64_t(f.width) << 16);
                own_walk += !got.empty() && x1 >= L && x2 <= R;  // drawn by the quads' walk
            }
        }
    }
    EXPECT_GT(drawn, cases / 3) << own_walk;
    EXPECT_GT(own_walk, cases / 4) << drawn;
    EXPECT_GT(rect_rows_seen, 1000);  // the cases do reach the rect form
    refuse_rects = false;
}

TEST_F(raster, CoverageOfConvexPolygonsFollowsTheEdges) {
    // Each row's span covers the columns between floor(x) of the two edges at 15/16 of the
    // row; with rounding of the x step the ends may differ by a pixel from exact geometry.
    random_polygons g(77);
    for (int i = 0; i < 300; ++i) {
        const raster_frame f{0, 640 << 16, 0, 480 << 4, 640, 480};
        std::vector<tvertex> v = {vtx(g.in(0, 600), g.in(0, 400)), vtx(g.in(0, 600), g.in(0, 400)),
                                  vtx(g.in(0, 600), g.in(0, 400))};
        const auto s = draw(f, v);
        for (const auto& sp : s) {
            const int row = sp.s.first / 640;
            const double y = row * 16 + 15;  // sample point in 28.4
            std::vector<double> xs;
            for (int e = 0; e < 3; ++e) {
                const tvertex &a = v[size_t(e)], &b = v[size_t((e + 1) % 3)];
                if ((a.y <= y && y < b.y) || (b.y <= y && y < a.y))
                    xs.push_back((a.x + (b.x - a.x) * (y - a.y) / double(b.y - a.y)) / 65536.0);
            }
            ASSERT_EQ(xs.size(), 2u) << i;
            const double lo = std::floor(std::min(xs[0], xs[1])), hi = std::floor(std::max(xs[0], xs[1]));
            EXPECT_NEAR(sp.s.first % 640, lo, 1.0) << i;
            EXPECT_NEAR(sp.s.first % 640 + sp.s.count, hi, 1.0) << i;
        }
    }
}

}  // namespace
}  // namespace raster_test
