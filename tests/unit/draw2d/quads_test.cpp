// quads_test.cpp
// A run of quads (raster_draw_quads, the glyphs of a text line) draws exactly what its quads
// drawn one by one draw: every routine's fast form (one batch over all the quads) and
// reference form, quads inside and across the clip rectangle, the depth buffer, the vary
// block (the dither word the routines rotate) and the colour buffer compared whole; and the
// fast forms' outcome (rect forms included) against the reference forms'.
#include <array>
#include <random>

#include "draw2d_fixture.h"
#include "shading/routines.h"

namespace draw2d_test {
namespace {

class QuadRun : public Draw2d {
protected:
    std::mt19937 rng{1515};
    int32_t in(int32_t lo, int32_t hi) { return std::uniform_int_distribution<int32_t>(lo, hi)(rng); }

    struct state {
        std::vector<uint32_t> colour, depth, vary_block;
        bool operator==(const state&) const = default;
    };
    state save() const {
        trender& r = *the_scene->renderer;
        const size_t n = size_t(frame_w) * frame_h;
        return {{r.current, r.current + n}, {r.copy_buffers[0], r.copy_buffers[0] + n}, {vary, vary + 18}};
    }
    void restore(const state& s) const {
        trender& r = *the_scene->renderer;
        std::copy(s.colour.begin(), s.colour.end(), r.current);
        std::copy(s.depth.begin(), s.depth.end(), r.copy_buffers[0]);
        std::copy(s.vary_block.begin(), s.vary_block.end(), vary);
    }
};

TEST_F(QuadRun, DrawsWhatItsQuadsDrawOneByOne) {
    uint32_t* t = texels(3);
    trender& r = *the_scene->renderer;
    int compared = 0;
    for (int i = 0; i < 400; ++i) {
        if (i % 25 == 0)
            for (int k = 0; k < 512 * 512; ++k) t[k] = in(0, 3) ? uint32_t(rng()) : 0x00FF00FFu;
        for (int k = 0; k < frame_w * frame_h; ++k) {
            r.current[k] = uint32_t(rng());
            r.copy_buffers[0][k] = in(-100, 100);
        }
        vary[PLEXO_VARY_ZBUFFER] = PLEXO_DESIG_SPARE0;
        vary[PLEXO_VARY_DITHER] = uint32_t(rng());
        vary[PLEXO_VARY_OPACITY] = uint32_t(in(0, 300));
        vary[PLEXO_VARY_COLOR] = uint32_t(rng());
        r.clip_left_fx = in(-2, 30) << 16;
        r.clip_right_fx = in(20, 70) << 16;
        r.clip_top_fx = in(-2, 20) << 4;
        r.clip_bottom_fx = in(15, 50) << 4;
        std::vector<std::array<tvertex, 4>> quads(size_t(in(1, 80)));
        for (auto& q : quads) {
            const int32_t x = in(-10, 66), y = in(-10, 50), w = in(0, 20), h = in(0, 16);
            const int32_t u = in(-20, 530), v = in(-20, 530);
            q = pixel_quad(x, y, x + w, y + h, u, v, u + (in(0, 3) ? w : in(-30, 30)), v + (in(0, 3) ? h : in(-30, 30)));
            if (in(0, 5) == 0) q[0].attr[0] = q[1].attr[0] = q[2].attr[0] = q[3].attr[0] = in(-200, 200);  // depth
        }
        const builtin_routine& row = builtin_routines[in(0, builtin_count - 1)];
        state fast_outcome;
        for (const bool fast : {true, false}) {
            const span_routine routine = builtin_form(row, fast);
            const state before = save();
            for (const auto& q : quads) r.draw(q.data(), 4, texture_designation(3), routine);
            const state one_by_one = save();
            restore(before);
            raster_draw_quads(r, quads.data(), int32_t(quads.size()), texture_designation(3), routine);
            ASSERT_TRUE(save() == one_by_one) << "case " << i << ", " << row.name << (fast ? " fast" : " reference");
            // The fast forms (rect forms included) draw what the reference forms draw.
            if (fast) fast_outcome = one_by_one;
            else ASSERT_TRUE(one_by_one == fast_outcome) << "case " << i << ", " << row.name << ": fast and reference differ";
            restore(before);
            ++compared;
        }
    }
    EXPECT_EQ(compared, 800);
}

TEST_F(QuadRun, NoQuadsLeaveTheSlotsAlone) {
    // Like a text with no glyph to draw: no draw, so slots 1 and 3 keep their values.
    vary[PLEXO_VARY_TARGET] = 77;
    vary[PLEXO_VARY_TEXTURE] = 78;
    raster_draw_quads(*the_scene->renderer, nullptr, 0, texture_designation(3), builtin_form(builtin_routines[9], true));
    EXPECT_EQ(vary[PLEXO_VARY_TARGET], 77u);
    EXPECT_EQ(vary[PLEXO_VARY_TEXTURE], 78u);
}

}  // namespace
}  // namespace draw2d_test
