// routines_ref.cpp
// Plain reference forms of the fourteen built-in span routines: one pixel after another,
// the interpolant lanes of set A (lanes 0 to 3) advanced by a running float32 sum, every
// rule written out as it reads. The fast forms are held against these bit for bit.
//
// [SECTION] 2D routines: the keyed family, "shaderfont", "shaderprewindow"
// [SECTION] 3D routines: the depth-tested family and the three empty routines
#include "shading/routines.h"
#include "shading/span_math.h"

namespace plexo {

using namespace span;

namespace {

// Each routine checks the buffers it needs, draws nothing if a check fails, and otherwise walks
// the span pixel by pixel, truncating its lanes to integer coordinates. keyed_ref and depth_ref
// hold the loops two families share and take the per-pixel work as a callable; font and prewindow
// have loops of their own. Results go straight into the context's buffers, so a later pixel sees
// what an earlier one wrote. The dither word in the vary slots also carries over between pixels
// and spans, so the order of spans matters.
struct lanes4 {
    float a[4];
    float s[4];
    explicit lanes4(const plexo_span* sp) {
        for (int i = 0; i < 4; ++i) {
            a[i] = sp->start[i];
            s[i] = sp->step[i];
        }
    }
    void advance() {
        // Each addition rounds, so pixel k's lane is not always start + k * step: ten additions of
        // 0.1f to 0 give 1.0000001. A multiplication here could select other texels.
        for (int i = 0; i < 4; ++i) a[i] += s[i];
    }
};

// ---- [SECTION] 2D routines ----

// The four colour-keyed routines: u in lane 1, v in lane 2, whole texels.
template <class Op>
void keyed_ref(const plexo_span* sp, plexo_context* ctx, Op op) {
    const plexo_buffer& dst = ctx->buffer[PLEXO_VARY_TARGET];
    const plexo_buffer& tex = ctx->buffer[PLEXO_VARY_TEXTURE];
    const uint32_t rows = texture_rows(tex);
    if (!holds_span(dst, *sp) || rows == 0) return;
    uint32_t* d = words(dst) + sp->first;
    const uint32_t* t = words(tex);
    lanes4 l(sp);
    for (int32_t k = 0; k < sp->count; ++k) {
        const uint32_t col = column2d(trunc_i32(l.a[1]));
        const uint32_t row = row2d(trunc_i32(l.a[2]));
        // A row past the texture's end leaves the pixel as it was; it does not wrap.
        if (row < rows) {
            const uint32_t texel = t[row * 512 + col];
            if (texel != key_colour) d[k] = op(texel, d[k]);
        }
        // Outside both tests, so that skipped pixels still move the lanes on.
        l.advance();
    }
}

}  // namespace

void ref::copy2d(const plexo_span* sp, plexo_context* ctx) {
    keyed_ref(sp, ctx, [](uint32_t t, uint32_t) { return t; });
}
void ref::mul2d(const plexo_span* sp, plexo_context* ctx) { keyed_ref(sp, ctx, blend_mul); }
void ref::mulover2d(const plexo_span* sp, plexo_context* ctx) { keyed_ref(sp, ctx, blend_mulover); }
void ref::window2d(const plexo_span* sp, plexo_context* ctx) { keyed_ref(sp, ctx, blend_window); }

void ref::font(const plexo_span* sp, plexo_context* ctx) {
    const plexo_buffer& dst = ctx->buffer[PLEXO_VARY_TARGET];
    const plexo_buffer& atlas = ctx->buffer[PLEXO_VARY_TEXTURE];
    const uint32_t rows = atlas_rows(atlas);
    // The vary pointer has to be tested before the opacity and colour are read through it below.
    if (!ctx->vary || !holds_span(dst, *sp) || rows == 0) return;
    const uint32_t opacity = font_opacity(ctx->vary[PLEXO_VARY_OPACITY]);
    const uint32_t colour = ctx->vary[PLEXO_VARY_COLOR];
    uint32_t* d = words(dst) + sp->first;
    const uint8_t* cov = atlas.data;
    lanes4 l(sp);
    for (int32_t k = 0; k < sp->count; ++k) {
        const uint32_t col = column_font(trunc_i32(l.a[1]));
        const uint32_t row = row2d(trunc_i32(l.a[2]));
        if (row < rows) {
            // The atlas holds one coverage byte per texel, 256 to a row: row 2, column 5 is byte
            // 517.
            const uint32_t a = cov[row * 256 + col];
            if (a >= font_coverage_min) {
                // The threshold applies to the raw coverage, before opacity scales it. Coverage
                // 200 at opacity 128 gives 100; at opacity 1 it gives 0 and the pixel is kept.
                const uint32_t a2 = (a * opacity) >> 8;
                if (a2 != 0) d[k] = blend_font(colour, d[k], a2);
            }
        }
        l.advance();
    }
}

void ref::prewindow(const plexo_span* sp, plexo_context* ctx) {
    const plexo_buffer& dst = ctx->buffer[PLEXO_VARY_TARGET];
    if (!ctx->vary || !holds_span(dst, *sp)) return;
    // The cast to int32_t keeps a negative stride negative: 0xFFFFFFFF becomes -1. The 64-bit type
    // then keeps p + 2 * s from overflowing.
    const int64_t s = static_cast<int32_t>(ctx->vary[PLEXO_VARY_STRIDE]);
    if (!prewindow_reads_inside(dst, *sp, s)) return;
    uint8_t* base = dst.data;
    auto at = [base](int64_t i) {
        uint32_t w;
        std::memcpy(&w, base + i * 4, 4);
        return w;
    };
    // The filter works in place. With a stride of -1, the second pixel's p + s sample is the first
    // pixel, already averaged, so the order of the loop shows in the result.
    for (int32_t k = 0; k < sp->count; ++k) {
        const int64_t p = static_cast<int64_t>(sp->first) + k;
        // The sample at p + 2 * s + 2 is listed twice on purpose of weight: it counts double,
        // which makes eight terms for the shift by 3 below.
        const uint32_t w[8] = {at(p),     at(p + 1),     at(p + s),         at(p + s + 1),
                               at(p + 2), at(p + 2 * s), at(p + 2 * s + 2), at(p + 2 * s + 2)};
        uint32_t r = 0;
        for (int c = 0; c < 4; ++c) {
            uint32_t sum = 0;
            for (uint32_t x : w) sum += byte_of(x, c);
            // Eight bytes sum to at most 2040, and 2040 >> 3 is 255, so a channel cannot spill
            // into the next one. The division rounds down.
            r |= (sum >> 3) << (8 * c);
        }
        std::memcpy(base + p * 4, &r, 4);
    }
}

// ---- [SECTION] 3D routines ----

namespace {

// The common front: z from lane 0, then the step, then the depth test; the routine's own
// part gets the lanes as they stand after the step (u in lane 2, v in lane 3).
template <class Pixel>
void depth_ref(const plexo_span* sp, plexo_context* ctx, bool textured, bool accum, Pixel pixel) {
    const plexo_buffer& dst = ctx->buffer[PLEXO_VARY_TARGET];
    const plexo_buffer& zb = ctx->buffer[PLEXO_VARY_ZBUFFER];
    if (!ctx->vary || !holds_span(dst, *sp) || !holds_frame(zb, *ctx, *sp)) return;
    if (textured && !holds_texture512(ctx->buffer[PLEXO_VARY_TEXTURE])) return;
    if (accum && !holds_frame(ctx->buffer[PLEXO_VARY_ACCUM], *ctx, *sp)) return;
    int32_t* depth = reinterpret_cast<int32_t*>(zb.data);
    lanes4 l(sp);
    for (int32_t k = 0; k < sp->count; ++k) {
        const int32_t p = sp->first + k;
        const int32_t z = trunc_i32(l.a[0]);
        // The step sits between reading z and reading u and v: the first pixel tests start[0] but
        // samples at start + step. It also comes before the continue, so hidden pixels advance the
        // lanes too.
        l.advance();
        // Smaller is nearer, and a tie fails: over a stored 100, a z of 100 is skipped and 99 is
        // drawn.
        if (z >= depth[p]) continue;
        pixel(p, z, depth, trunc_i32(l.a[2]), trunc_i32(l.a[3]));
    }
}

inline uint32_t texel_at(const plexo_context* ctx, uint32_t col, uint32_t row) {
    // The OR equals an addition only while col is below 512: row 3, column 7 gives 1543.
    return words(ctx->buffer[PLEXO_VARY_TEXTURE])[(row << 9) | col];
}

}  // namespace

void ref::normal(const plexo_span* sp, plexo_context* ctx) {
    // Fetched before any check, but only dereferenced in the callback, which runs after depth_ref
    // has checked the buffers.
    uint32_t* colour = words(ctx->buffer[PLEXO_VARY_TARGET]);
    depth_ref(sp, ctx, true, false, [&](int32_t p, int32_t z, int32_t* depth, int32_t u, int32_t v) {
        const uint32_t t = texel_at(ctx, texel16(u), texel16(v));
        depth[p] = z;
        colour[p] = t;
    });
}

void ref::flat(const plexo_span* sp, plexo_context* ctx) {
    uint32_t* colour = words(ctx->buffer[PLEXO_VARY_TARGET]);
    depth_ref(sp, ctx, false, false, [&](int32_t p, int32_t z, int32_t* depth, int32_t, int32_t) {
        colour[p] = ctx->vary[PLEXO_VARY_COLOR];
        depth[p] = z;
    });
}

void ref::laut(const plexo_span* sp, plexo_context* ctx) {
    uint32_t* colour = words(ctx->buffer[PLEXO_VARY_TARGET]);
    depth_ref(sp, ctx, true, false, [&](int32_t p, int32_t z, int32_t* depth, int32_t u, int32_t v) {
        const uint32_t t = texel_at(ctx, texel16(u), texel16(v));
        depth[p] = z;
        // The blend reads the pixel already in the frame, so overlapping spans give results that
        // depend on their order.
        colour[p] = blend_laut(t, colour[p]);
    });
}

void ref::rumput(const plexo_span* sp, plexo_context* ctx) {
    const plexo_buffer& dst = ctx->buffer[PLEXO_VARY_TARGET];
    uint32_t* colour = words(dst);
    const int64_t pixels = dst.size / 4;
    depth_ref(sp, ctx, true, false, [&](int32_t p, int32_t z, int32_t* depth, int32_t u, int32_t v) {
        const uint32_t t = texel_at(ctx, texel16(u), texel16(v));
        depth[p] = z;
        colour[p] = t;
        // The word rotates only for pixels that pass the depth test, and is stored back at once so
        // that the next pixel or span continues from it.
        const uint32_t d = rotl1(ctx->vary[PLEXO_VARY_DITHER]);
        ctx->vary[PLEXO_VARY_DITHER] = d;
        // After the rotation, bit 0 is the former top bit: 0x80000000 becomes 1 and triggers the
        // extra writes. Later pixels of the span may overwrite them.
        if (d & 1) rumput_extra_writes(colour, pixels, p, t);
    });
}

void ref::kristal(const plexo_span* sp, plexo_context* ctx) {
    uint32_t* colour = words(ctx->buffer[PLEXO_VARY_TARGET]);
    uint32_t* acc = words(ctx->buffer[PLEXO_VARY_ACCUM]);
    depth_ref(sp, ctx, true, true, [&](int32_t p, int32_t z, int32_t* depth, int32_t u, int32_t v) {
        const uint32_t d = rotl1(ctx->vary[PLEXO_VARY_DITHER]);
        ctx->vary[PLEXO_VARY_DITHER] = d;
        // The column shifts by one or two texels and wraps within the row: column 511 becomes 0 or
        // 1.
        const uint32_t col = (texel16(u) + 1 + (d & 1)) & 511;
        const uint32_t t = texel_at(ctx, col, texel16(v));
        depth[p] = z;
        colour[p] = t;
        // Adds 16 times bits 8 to 15 of the texel, so 0x80 there adds 2048. The sum is kept across
        // spans and wraps at 32 bits.
        acc[p] += 16 * ((t >> 8) & 0xFF);
    });
}

void ref::empty(const plexo_span*, plexo_context*) {}

}  // namespace plexo
