// sprite_test.cpp
// draw_sprite: the designed quad, one texel per pixel, the "shader2d" fallback, refusals.
#include "draw2d_fixture.h"

namespace draw2d_test {
namespace {

struct sprite_case {
    const char* name;
    int32_t x1, y1, x2, y2, u1, v1, u2, v2;
    bool missing_routine;  // draw with an entry that has no routine
};

// A 32 x 16 sprite at (5, 7) from texels (40, 100): the span step is exactly one texel.
TEST_F(Draw2d, SpriteWhoseTextureRangeEqualsItsSizeCopiesTexels) {
    const sprite_case cases[] = {
        {"corners top-left first", 5, 7, 37, 23, 40, 100, 72, 116, false},
        {"corners bottom-right first", 37, 23, 5, 7, 72, 116, 40, 100, false},
        {"entry without routine", 5, 7, 37, 23, 40, 100, 72, 116, true},
    };
    fill_where(3);
    uint32_t* t = texels(3);
    t[102 * 512 + 45] = 0x00FF00FF;  // the key colour is never drawn
    t[103 * 512 + 46] = 0xFFFF00FF;  // only the whole word is the key
    for (const sprite_case& c : cases) {
        SCOPED_TRACE(c.name);
        the_scene->renderer->clear(backdrop);
        draw_sprite(3, c.x1, c.y1, c.x2, c.y2, c.u1, c.v1, c.u2, c.v2,
                    c.missing_routine ? sh_missing : sh_2d);
        for (int y = 0; y < frame_h; ++y)
            for (int x = 0; x < frame_w; ++x) {
                uint32_t want = backdrop;
                if (x >= 5 && x < 37 && y >= 7 && y < 23) {
                    const uint32_t texel = t[(100 + y - 7) * 512 + 40 + x - 5];
                    if (texel != 0x00FF00FF) want = texel;
                }
                ASSERT_EQ(pixel(x, y), want) << "pixel (" << x << ", " << y << ")";
            }
        EXPECT_EQ(pixel(5 + 6, 7 + 3), 0xFFFF00FFu);
    }
}

TEST_F(Draw2d, SpriteIsOneDrawOfTheChosenEntryAndTexture) {
    draw_sprite(7, 5, 7, 37, 23, 40, 100, 72, 116, sh_record);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].texture, texture_designation(7));
    ASSERT_EQ(seen[0].spans.size(), 16u);
    for (int r = 0; r < 16; ++r) {
        const seen_span& s = seen[0].spans[r];
        EXPECT_EQ(s.first, (7 + r) * frame_w + 5);
        EXPECT_EQ(s.count, 32);
        EXPECT_EQ(s.u, 40.0f);  // u1 at x1
        EXPECT_EQ(s.du, 1.0f);
        EXPECT_EQ(static_cast<int>(s.v), 100 + r);
    }
}

TEST_F(Draw2d, SpriteAcceptsTheWholeFixedPointRange) {
    // Far corners are clipped; the rows in between are filled across the frame.
    draw_sprite(3, -32768, 2, 32767, 4, 0, 0, 0, 0, sh_record);
    ASSERT_EQ(seen.size(), 1u);
    ASSERT_EQ(seen[0].spans.size(), 2u);
    EXPECT_EQ(seen[0].spans[0].first, 2 * frame_w);
    EXPECT_EQ(seen[0].spans[0].count, frame_w);
    draw_sprite(3, 0, -134217728, 1, 134217727, 0, 0, 0, 0, sh_record);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].spans.size(), static_cast<size_t>(frame_h));
}

TEST_F(Draw2d, SpriteRefusesValuesOutsideTheModel) {
    struct bad {
        int32_t tx, x1, y1, x2, y2, sh;
        std::string message;
    };
    const int32_t n = shader_count();
    const std::string sh_range = "0.." + std::to_string(n - 1);
    const bad cases[] = {
        {32, 0, 0, 8, 8, 9, "draw_sprite: tx must be in 0..31, got 32"},
        {-1, 0, 0, 8, 8, 9, "draw_sprite: tx must be in 0..31, got -1"},
        {0, 0, 0, 8, 8, -1, "draw_sprite: sh must be in " + sh_range + ", got -1"},
        {0, 0, 0, 8, 8, n, "draw_sprite: sh must be in " + sh_range + ", got " + std::to_string(n)},
        {0, 32768, 0, 8, 8, 9, "draw_sprite: x1 must be in -32768..32767, got 32768"},
        {0, 0, 0, -32769, 8, 9, "draw_sprite: x2 must be in -32768..32767, got -32769"},
        {0, 0, 134217728, 8, 8, 9, "draw_sprite: y1 must be in -134217728..134217727, got 134217728"},
        {0, 0, 0, 8, -134217729, 9, "draw_sprite: y2 must be in -134217728..134217727, got -134217729"},
    };
    const std::vector<uint32_t> before = snapshot();
    for (const bad& c : cases) {
        vary[PLEXO_VARY_TEXTURE] = draw_marker;
        const script_error e = error_of([&] { draw_sprite(c.tx, c.x1, c.y1, c.x2, c.y2, 0, 0, 8, 8, c.sh); });
        EXPECT_EQ(e.kind, error_kind::value_error);
        EXPECT_EQ(std::string(e.what()), c.message);
        EXPECT_EQ(vary[PLEXO_VARY_TEXTURE], draw_marker) << "the rasteriser was called";
    }
    EXPECT_EQ(snapshot(), before);
}

// The bindings' queue_sprite against draw_sprite on the same calls: sprites of two textures
// and of routines with and without a batch form (which end a run of queued sprites),
// clipped and off the frame, refused ones between them, and the queue drawn at odd points
// as other methods would: the same frame, vary block, recorded draws and errors.
// A routine without a batch form that paints its spans with the span's first column: what
// it overwrites shows whether queued sprites were drawn before it.
void paint(const plexo_span* s, plexo_context* ctx) {
    const plexo_buffer& b = ctx->buffer[PLEXO_VARY_TARGET];
    uint32_t* d = reinterpret_cast<uint32_t*>(b.data);
    if (!d || s->first < 0 || (static_cast<int64_t>(s->first) + s->count) * 4 > b.size) return;
    for (int32_t i = 0; i < s->count; ++i) d[s->first + i] = 0x00C0FFEEu ^ static_cast<uint32_t>(s->first);
}

TEST_F(Draw2d, QueuedSpritesDrawWhatDrawSpriteDraws) {
    const int32_t sh_paint = shader_count();
    register_shader("paint", &paint);
    fill_where(3);
    fill_where(5);
    uint32_t* t5 = texels(5);
    for (int i = 0; i < 512 * 512; i += 7) t5[i] = 0x00FF00FF;  // keyed texels
    const int32_t sh_mul = find_shader("shader2dmul");
    ASSERT_GT(sh_mul, 0);
    struct call {
        int32_t tx, x1, y1, x2, y2, u1, v1, u2, v2, sh;
    };
    uint32_t state = 2463534242u;
    auto next = [&](int32_t lo, int32_t hi) {
        state ^= state << 13, state ^= state >> 17, state ^= state << 5;
        return lo + static_cast<int32_t>(state % static_cast<uint32_t>(hi - lo + 1));
    };
    const int32_t textures[] = {3, 3, 3, 5, 99};
    const int32_t routines[] = {sh_2d, sh_2d, sh_2d, sh_2d, sh_mul, sh_record, sh_missing, sh_paint, -1};
    // First a sprite under each routine at one place, then random ones, most on the frame.
    std::vector<call> calls;
    for (int32_t sh : routines) calls.push_back({3, 4, 4, 30, 30, 0, 0, 26, 26, sh});
    for (int i = 0; i < 400; ++i) {
        call c{textures[next(0, 4)], next(-16, 60), next(-16, 44), 0, 0, next(0, 600), next(0, 600), 0, 0,
               routines[next(0, 8)]};
        c.x2 = c.x1 + next(-8, 40);
        c.y2 = c.y1 + next(-8, 40);
        c.u2 = c.u1 + next(-4, 40);
        c.v2 = c.v1 + next(-4, 40);
        calls.push_back(c);
    }
    struct outcome {
        std::vector<std::vector<uint32_t>> frames;  // every few calls, as another method would see it
        std::vector<uint32_t> vary_block;
        std::vector<std::string> errors;
        std::vector<seen_draw> draws;
    };
    auto run = [&](bool queued) {
        the_scene->renderer->clear(backdrop);
        seen.clear();
        outcome o;
        for (size_t k = 0; k < calls.size(); ++k) {
            const call& c = calls[k];
            try {
                if (queued) queue_sprite(c.tx, c.x1, c.y1, c.x2, c.y2, c.u1, c.v1, c.u2, c.v2, c.sh);
                else draw_sprite(c.tx, c.x1, c.y1, c.x2, c.y2, c.u1, c.v1, c.u2, c.v2, c.sh);
            } catch (const script_error& e) {
                o.errors.push_back(e.what());
            }
            if (k % 7 == 6 || k + 1 == calls.size()) {
                if (queued) draw_queued_sprites();
                o.frames.push_back(snapshot());
            }
        }
        o.vary_block.assign(vary, vary + PLEXO_VARY_SLOTS);
        o.draws = seen;
        return o;
    };
    const outcome direct = run(false), later = run(true);
    EXPECT_GT(direct.errors.size(), 0u);
    EXPECT_GT(direct.draws.size(), 0u);
    EXPECT_EQ(later.errors, direct.errors);
    EXPECT_EQ(later.vary_block, direct.vary_block);
    ASSERT_EQ(later.draws.size(), direct.draws.size());
    for (size_t i = 0; i < direct.draws.size(); ++i) {
        EXPECT_EQ(later.draws[i].texture, direct.draws[i].texture) << "draw " << i;
        EXPECT_EQ(later.draws[i].spans.size(), direct.draws[i].spans.size()) << "draw " << i;
    }
    ASSERT_EQ(later.frames.size(), direct.frames.size());
    for (size_t i = 0; i < direct.frames.size(); ++i) EXPECT_TRUE(later.frames[i] == direct.frames[i]) << "after call " << 7 * i + 6;
    EXPECT_NE(direct.frames.back(), std::vector<uint32_t>(direct.frames.back().size(), backdrop));
}

// Without a scene every draw_ method raises RuntimeError, before any range check.
TEST_F(Draw2d, DrawingNeedsTheScene) {
    scene_destroy();
    fake_list list{0, 0, 0, 0};
    const struct {
        const char* method;
        std::function<void()> call;
    } calls[] = {
        {"draw_sprite", [] { draw_sprite(99, 0, 0, 8, 8, 0, 0, 8, 8, -5); }},
        {"draw_poly", [&] { draw_poly(99, list, -5); }},
        {"draw_mesh", [&] { draw_mesh(99, list, list, list, -5); }},
        {"draw_window", [] { draw_window(0, 1 << 30, 0, 1, 1); }},
    };
    for (const auto& c : calls) {
        const script_error e = error_of(c.call);
        EXPECT_EQ(e.kind, error_kind::runtime_error) << c.method;
        EXPECT_EQ(std::string(e.what()).rfind(std::string(c.method) + ":", 0), 0u) << e.what();
    }
    EXPECT_TRUE(list.reads.empty());
}

}  // namespace
}  // namespace draw2d_test
