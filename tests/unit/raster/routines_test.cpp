// routines_test.cpp
// The built-in span routines against the designed examples, both forms through one table.
#include <algorithm>
#include <cmath>
#include <limits>
#include <sys/mman.h>
#include <unistd.h>
#include "raster_fixture.h"

namespace raster_test {
namespace {

using routines = routine_test;
INSTANTIATE_TEST_SUITE_P(forms, routines, ::testing::ValuesIn(forms), form_name);

// ---- keyed 2D routines ----

TEST_P(routines, KeyColourIsTheWholeWord) {
    canvas c(16, 4);
    struct {
        uint32_t texel;
        bool drawn;
    } cases[] = {{0x00FF00FF, false}, {0xFFFF00FF, true}, {0x00FF00FE, true}, {0x00000000, true}};
    for (auto k : cases) {
        for (int sh : {shader_2d, shader_2dmul, shader_2dmulover, shader_2dwindow}) {
            c.fill_colour(0x00404040);
            c.fill_texture(k.texel);
            run(sh, make_span(16, 4, {0, 3, 7}, {0, 1, 0}), c);
            for (int x = 0; x < 4; ++x)
                EXPECT_EQ(c.px(x, 1) != 0x00404040u, k.drawn) << std::hex << k.texel << " shader " << sh;
        }
    }
}

TEST_P(routines, KeyedColumnAndRow) {
    canvas c(8, 2);
    for (int v = 0; v < 512; ++v)
        for (int u = 0; u < 512; ++u) c.texture[v * 512 + u] = 0x01000000u | (v << 12) | u;
    struct {
        float u, v;
        uint32_t texel;  // 0: not drawn
    } cases[] = {
        {512, 3, 0x01003000},       {-1, 3, 0x010031FF},      {-0.5f, 3, 0x01003000},
        {40000, 3, 0x010031FF},     {-40000, 3, 0x01003000},  {3.99f, 0.99f, 0x01000003},
        {7, 511.5f, 0x011FF007},    {7, 512, 0},              {7, -1, 0},
        // NaN and values beyond the 32-bit range truncate to -2^31, clamp to -32768: column 0.
        {std::numeric_limits<float>::quiet_NaN(), 2, 0x01002000},
        {3e9f, 2, 0x01002000},
    };
    for (auto k : cases) {
        c.fill_colour(0);
        run(shader_2d, make_span(0, 1, {0, k.u, k.v}), c);
        EXPECT_EQ(c.px(0, 0), k.texel) << "u " << k.u << " v " << k.v;
    }
}

TEST_P(routines, KeyedFormulas) {
    canvas c(8, 2);
    struct {
        int shader;
        uint32_t texel, dest, want;
    } cases[] = {
        {shader_2dmul, 0x00808080, 0x00FFFFFF, 0x007F7F7F},
        {shader_2dmul, 0xFFFFFFFF, 0xFFFFFFFF, 0xFEFEFEFE},  // white times white is 254
        {shader_2dmulover, 0x00808080, 0x00808080, 0x00FFFFFF},
        {shader_2dmulover, 0x10204080, 0x10101010, 0x04081020},
        {shader_2dwindow, 0x00FF0000, 0x000000FF, 0x007F007F},
        {shader_2dwindow, 0xFF010203, 0x01030507, 0x80020305},
        {shader_2d, 0xAB123456, 0x00FFFFFF, 0xAB123456},
    };
    for (auto k : cases) {
        c.fill_texture(k.texel);
        c.fill_colour(k.dest);
        run(k.shader, make_span(3, 5, {0, 10, 10}, {0, 1.5f, 0.25f}), c);
        for (int x = 3; x < 8; ++x) EXPECT_EQ(c.px(x, 0), k.want) << "shader " << k.shader;
        EXPECT_EQ(c.px(2, 0), k.dest);
    }
}

TEST_P(routines, KeyedRoutinesSkipRowsBeyondTheTexture) {
    canvas c(8, 1);
    c.fill_texture(0x00112233);
    plexo_buffer small = c.texture_buf();
    small.height = 100;  // a texture of 100 rows: rows 100 and beyond are not read
    c.ctx.buffer[PLEXO_VARY_TEXTURE] = small;
    c.fill_colour(0);
    run(shader_2d, make_span(0, 8, {0, 0, 97}, {0, 0, 1}), c);
    for (int x = 0; x < 8; ++x) EXPECT_EQ(c.px(x, 0), x < 3 ? 0x00112233u : 0u) << x;
}

// A texture of more than 32768 rows: v from -32768 to -1 reads rows 32768 to 65535, so
// the rows just past 32767 are inside it. Eight rows of a polygon at arbitrary steps, the
// fast form taking them as the rasteriser hands them to its batch form (its group path).
using keyed_tall_texture = engine_test;
TEST_F(keyed_tall_texture, RowsFrom32768AreRead) {
    constexpr int32_t rows = 32800;
    std::vector<uint32_t> tall(size_t(512) * rows);
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t u = 0; u < 512; ++u) tall[size_t(r) * 512 + u] = 0x01000000u | uint32_t(r) << 9 | uint32_t(u);
    canvas c(64, 8);
    c.ctx.buffer[PLEXO_VARY_TEXTURE] = plexo_buffer{reinterpret_cast<uint8_t*>(tall.data()), int64_t(tall.size()) * 4,
                                                    0, 0, 512, rows};
    std::vector<plexo_span> sp;
    for (int j = 0; j < 8; ++j) sp.push_back(make_span(j * 64, 40, {0, 3.0f + j, -32790.0f + 0.3f * j}, {0, 0.7f, 1.9f}));
    for (int sh : {shader_2d, shader_2dmul, shader_2dmulover, shader_2dwindow}) {
        c.fill_colour(0x00808080);
        for (const auto& q : sp) builtin_routines[sh].reference(&q, &c.ctx);
        const std::vector<uint32_t> want(c.colour, c.colour + c.pixels());
        if (sh == shader_2d) {
            // The first pixel (v -32790, clamped to -32768) reads row 32768; the last (v about
            // -32716: row 32820) lies beyond the texture.
            EXPECT_EQ(c.px(0, 0), 0x01000000u | 32768u << 9 | 3u);
            EXPECT_EQ(c.px(39, 0), 0x00808080u);
        }
        c.fill_colour(0x00808080);
        builtin_form(builtin_routines[sh], true).batch(sp.data(), int32_t(sp.size()), &c.ctx);
        EXPECT_TRUE(std::equal(want.begin(), want.end(), c.colour)) << "shader " << sh;
    }
}

TEST_P(routines, TextureThatIsTheColourBuffer) {
    // Texel k + 1 of the span is the pixel k just written: pixel by pixel, the first value
    // runs along the whole span (the fast forms must not read ahead of their writes).
    canvas c(512, 8);
    for (int i = 0; i < 512 * 8; ++i) c.colour[i] = 0x00010000u + uint32_t(i);
    c.ctx.buffer[PLEXO_VARY_TEXTURE] = c.colour_buf();
    for (float v : {2.0f, 2.5f}) {
        run(shader_2d, make_span(2 * 512 + 10, 50, {0, 9, v}, {0, 1, 0}), c);
        for (int k = 0; k < 50; ++k) EXPECT_EQ(c.px(10 + k, 2), 0x00010000u + 2 * 512 + 9) << k;
    }
}

// ---- "shaderfont" ----

TEST_P(routines, FontCoverageAndOpacity) {
    canvas c(8, 1, 4);
    c.bind(true);
    struct {
        uint8_t coverage;
        uint32_t opacity, colour, dest, want;
    } cases[] = {
        {49, 256, 0x00FFFFFF, 0x00000000, 0x00000000},  // below 50: never written
        {49, 100000, 0x00FFFFFF, 0x00000000, 0x00000000},
        {200, 256, 0x00FFFFFF, 0x00000000, 0x00C7C7C7},
        {200, 0, 0x00FFFFFF, 0x00000000, 0x00000000},
        {50, 5, 0x00FFFFFF, 0x00123456, 0x00123456},    // a' = 0
        {255, 256, 0x00FFFFFF, 0x00FFFFFF, 0x00FEFEFE},  // weights sum to 255: white over white is 254
        {128, 128, 0x00FF8000, 0x000080FF, 0x003F7FBE},
        {255, 300, 0x00FFFFFF, 0x00000000, 0x00FEFEFE},  // opacity above 256 counts as 256
        {255, 0xFFFFFFFF, 0x00FFFFFF, 0x00000000, 0x00000000},  // negative counts as 0
    };
    for (auto k : cases) {
        std::memset(c.atlas, k.coverage, 256 * 4);
        vary[PLEXO_VARY_OPACITY] = k.opacity;
        vary[PLEXO_VARY_COLOR] = k.colour;
        c.fill_colour(k.dest);
        run(shader_font, make_span(0, 8, {0, 3, 1}, {0, 1, 0}), c);
        // The expected value from the formula, byte by byte.
        uint32_t a = k.coverage, o = std::min<int32_t>(std::max<int32_t>(int32_t(k.opacity), 0), 256);
        uint32_t want = k.dest;
        if (a >= 50 && ((a * o) >> 8) != 0) {
            const uint32_t a2 = (a * o) >> 8;
            want = 0;
            for (int ch = 0; ch < 4; ++ch) {
                const uint32_t d = (k.dest >> (8 * ch)) & 255, col = (k.colour >> (8 * ch)) & 255;
                want |= (((d * (255 - a2)) >> 8) + ((col * a2) >> 8)) << (8 * ch);
            }
        }
        EXPECT_EQ(want, k.want) << "table entry for coverage " << int(k.coverage);
        for (int x = 0; x < 8; ++x) EXPECT_EQ(c.px(x, 0), k.want) << int(k.coverage) << " " << k.opacity;
    }
    vary[PLEXO_VARY_OPACITY] = 256;
}

TEST_P(routines, FontSkipsRowsBeyondTheAtlas) {
    canvas c(8, 1, 4);
    c.bind(true);
    std::memset(c.atlas, 255, 256 * 4);
    vary[PLEXO_VARY_COLOR] = 0x00FFFFFF;
    c.fill_colour(0);
    run(shader_font, make_span(0, 8, {0, 250, 1}, {0, 1, 1}), c);  // rows 1..8 of a 4-row atlas
    for (int x = 0; x < 8; ++x) EXPECT_EQ(c.px(x, 0), x < 3 ? 0x00FEFEFEu : 0u) << x;
}

// ---- "shaderprewindow" ----

TEST_P(routines, PrewindowUniformAreaIsUnchanged) {
    canvas c(16, 8);
    c.fill_colour(0x80C0E0F0);
    vary[PLEXO_VARY_STRIDE] = 16;
    for (int y = 0; y < 6; ++y) run(shader_prewindow, make_span(y * 16, 14), c);
    for (int i = 0; i < 16 * 6; ++i) EXPECT_EQ(c.colour[i], 0x80C0E0F0u) << i;
}

TEST_P(routines, PrewindowSinglePixel) {
    canvas c(16, 12);
    c.fill_colour(0);
    const int x = 7, y = 6;
    c.px(x, y) = 0x00FFFFFF;
    vary[PLEXO_VARY_STRIDE] = 16;
    for (int r = 2; r < 10; ++r) run(shader_prewindow, make_span(r * 16 + 2, 10), c);
    for (int yy = 0; yy < 12; ++yy)
        for (int xx = 0; xx < 16; ++xx) {
            uint32_t want = 0;
            if ((xx == x && yy == y) || (xx == x - 1 && yy == y) || (xx == x - 2 && yy == y) ||
                (xx == x && yy == y - 1) || (xx == x - 1 && yy == y - 1) || (xx == x && yy == y - 2))
                want = 0x001F1F1F;
            if (xx == x - 2 && yy == y - 2) want = 0x003F3F3F;
            EXPECT_EQ(c.px(xx, yy), want) << xx << "," << yy;
        }
}

TEST_P(routines, PrewindowReadsOnlyInsideTheBuffer) {
    canvas c(16, 4);
    c.fill_colour(0x00808080);
    // At the last row the samples fall into the zeroed guard rows below the frame.
    vary[PLEXO_VARY_STRIDE] = 16;
    run(shader_prewindow, make_span(3 * 16, 16), c);
    EXPECT_EQ(c.px(0, 3), 0x00303030u);  // five of eight weights read guard zeros
    // Strides that would reach outside the allocation: the span writes nothing.
    for (uint32_t s : {0x7FFFFFFFu, 0x80000000u, 100000u, uint32_t(-100000)}) {
        c.fill_colour(0x00808080);
        vary[PLEXO_VARY_STRIDE] = s;
        run(shader_prewindow, make_span(16, 8), c);
        for (int x = 0; x < 16; ++x) EXPECT_EQ(c.px(x, 1), 0x00808080u) << s;
    }
    // A negative stride that stays inside reads rows above (already rewritten ones too).
    c.fill_colour(0x00808080);
    vary[PLEXO_VARY_STRIDE] = uint32_t(-16);
    run(shader_prewindow, make_span(2 * 16, 8), c);
    EXPECT_EQ(c.px(0, 2), 0x00808080u);
}

// ---- 3D routines ----

// A depth buffer that lets everything through, a texture telling its coordinates.
void depth_scene(canvas& c) {
    c.fill_depth(std::numeric_limits<int32_t>::max());
    for (int v = 0; v < 512; ++v)
        for (int u = 0; u < 512; ++u) c.texture[v * 512 + u] = 0x00000000u | (v << 12) | u;
}

TEST_P(routines, DepthTexelAddressingWraps) {
    canvas c(8, 1);
    depth_scene(c);
    // u, v in sixteenths; with zero steps the lanes after the step equal the start.
    struct {
        float u, v;
        uint32_t col, row;
    } cases[] = {{15, 15, 0, 0}, {16, 16, 1, 1}, {-1, -1, 511, 511}, {8192, 8192, 0, 0},
                 {-8192, 100000, 0, 511}, {8191.9f, 47, 511, 2}};
    for (auto k : cases) {
        c.fill_depth(1000);
        run(shader_normal, make_span(0, 1, {5, 0, k.u, k.v}), c);
        EXPECT_EQ(c.px(0, 0), (k.row << 12) | k.col) << k.u << " " << k.v;
        EXPECT_EQ(c.depth[0], 5);
    }
}

TEST_P(routines, DepthTexelComesFromTheSteppedLanes) {
    // The step is added right after z is taken, so the texel of pixel k is addressed by
    // the lanes of pixel k + 1.
    canvas c(8, 1);
    depth_scene(c);
    run(shader_normal, make_span(0, 4, {0, 0, 0, 32}, {1, 0, 16, 16}), c);
    for (uint32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(c.px(k, 0), ((k + 3) << 12) | (k + 1)) << k;
        EXPECT_EQ(c.depth[k], int32_t(k));
    }
}

TEST_P(routines, DepthEqualIsNotDrawn) {
    canvas c(8, 1);
    depth_scene(c);
    c.fill_colour(0);
    for (int sh : {shader_normal, shader_laut, shader_rumput, shader_kristal, shader_flat}) {
        c.fill_depth(7);
        c.fill_colour(0x00ABCDEF);
        run(sh, make_span(0, 8, {7.9f, 0, 16, 16}), c);  // truncates to 7
        for (int x = 0; x < 8; ++x) EXPECT_EQ(c.px(x, 0), 0x00ABCDEFu) << sh;
        run(sh, make_span(0, 8, {6.9f, 0, 16, 16}), c);
        for (int x = 0; x < 8; ++x) {
            EXPECT_NE(c.px(x, 0), 0x00ABCDEFu) << sh;
            EXPECT_EQ(c.depth[x], 6);
        }
    }
    // Drawing the same span twice with "shadernormal" changes nothing the second time.
    c.fill_depth(1000);
    const plexo_span sp = make_span(0, 8, {10, 0, 5, 99}, {3.25f, 0, 17, 3});
    run(shader_normal, sp, c);
    std::vector<uint32_t> first(c.colour, c.colour + 8);
    c.fill_texture(0);
    run(shader_normal, sp, c);
    EXPECT_EQ(std::vector<uint32_t>(c.colour, c.colour + 8), first);
}

TEST_P(routines, DepthOutOfRangeIsMinimum) {
    canvas c(4, 1);
    depth_scene(c);
    vary[PLEXO_VARY_COLOR] = 0x00FFFFFF;
    // 3e9, -3e9, NaN and infinity all give -2147483648, which passes against every stored
    // depth but -2147483648 itself.
    for (float z : {3.0e9f, -3.0e9f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        c.fill_depth(std::numeric_limits<int32_t>::min() + 1);
        c.depth[2] = std::numeric_limits<int32_t>::min();
        c.fill_colour(0);
        run(shader_flat, make_span(0, 4, {z}), c);
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(c.depth[x], std::numeric_limits<int32_t>::min()) << z;
            EXPECT_EQ(c.px(x, 0), x == 2 ? 0u : 0x00FFFFFFu) << z;
        }
    }
}

TEST_P(routines, FlatAndLaut) {
    canvas c(8, 1);
    depth_scene(c);
    vary[PLEXO_VARY_COLOR] = 0x12345678;
    c.fill_colour(0);
    run(shader_flat, make_span(0, 8, {1}), c);
    for (int x = 0; x < 8; ++x) EXPECT_EQ(c.px(x, 0), 0x12345678u);
    struct {
        uint32_t texel, dest, want;
    } cases[] = {{0x00FFFFFF, 0x00FFFFFF, 0x00BFBFBF}, {0x00FFFFFF, 0x00000000, 0x007F7F7F},
                 {0xFF000000, 0xFF000000, 0xBF000000}, {0x00010203, 0x00FCFDFE, 0x003F4041}};
    for (auto k : cases) {
        c.fill_depth(100);
        c.fill_texture(k.texel);
        c.fill_colour(k.dest);
        run(shader_laut, make_span(0, 8, {1, 0, 33, 70}, {0, 0, 5, 1}), c);
        for (int x = 0; x < 8; ++x) EXPECT_EQ(c.px(x, 0), k.want) << std::hex << k.texel;
    }
}

TEST_P(routines, RumputFollowsTheDither) {
    canvas c(800, 4);
    c.fill_depth(100);
    for (uint32_t start : {0x55555555u, 0xAAAAAAAAu}) {
        c.fill_colour(0);
        c.fill_texture(0x00C0FFEE);
        vary[PLEXO_VARY_DITHER] = start;
        const int p0 = 2 * 800 + 100;
        for (int k = 0; k < 6; ++k) {  // pixels one at a time, so each shows its own writes
            c.fill_depth(100);
            std::vector<uint32_t> before(c.colour, c.colour + c.pixels());
            run(shader_rumput, make_span(p0 + 2 * k, 1, {1}), c);
            const bool extra = ((start == 0x55555555u) == (k % 2 == 1));
            int changed = 0;
            for (int64_t i = 0; i < c.pixels(); ++i) changed += c.colour[i] != before[i];
            EXPECT_EQ(changed, extra ? 5 : 1) << std::hex << start << " pixel " << k;
            const int p = p0 + 2 * k;
            if (extra) {
                for (int q : {p - 320, p - 640, p - 1, p + 1}) EXPECT_EQ(c.colour[q], 0x00C0FFEEu) << q;
            }
        }
        EXPECT_EQ(vary[PLEXO_VARY_DITHER], start);  // six rotations: back in phase every two
    }
}

TEST_P(routines, RumputDropsWritesOutsideTheColourBuffer) {
    canvas c(4, 2);
    c.fill_depth(100);
    c.fill_texture(0x00C0FFEE);
    c.fill_colour(0);
    vary[PLEXO_VARY_DITHER] = 0xFFFFFFFF;
    run(shader_rumput, make_span(0, 1, {1}), c);
    run(shader_rumput, make_span(7, 1, {1}), c);
    EXPECT_EQ(c.colour[0], 0x00C0FFEEu);
    EXPECT_EQ(c.colour[1], 0x00C0FFEEu);
    EXPECT_EQ(c.colour[6], 0x00C0FFEEu);
    EXPECT_EQ(c.colour[7], 0x00C0FFEEu);
    // The guard words around the buffer stay zero.
    EXPECT_EQ(c.colour[-1], 0u);
    EXPECT_EQ(c.colour[8], 0u);
    // One whole group of eight that ends at the buffer's end: its last pixel's spill onto
    // the next word is dropped too.
    c.fill_depth(100);
    c.fill_colour(0);
    run(shader_rumput, make_span(0, 8, {1}), c);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(c.colour[k], 0x00C0FFEEu) << k;
    EXPECT_EQ(c.colour[-1], 0u);
    EXPECT_EQ(c.colour[8], 0u);
}

TEST_P(routines, KristalAccumulatesAndShiftsWithTheDither) {
    canvas c(8, 1);
    depth_scene(c);
    std::fill(c.accum, c.accum + 8, 5u);
    vary[PLEXO_VARY_DITHER] = 0x55555555;  // bits 0, 1, 0, 1, ... in drawing order
    run(shader_kristal, make_span(0, 5, {1, 0, 16 * 10, 16 * 3}), c);
    for (uint32_t k = 0; k < 5; ++k) {
        const uint32_t col = 10 + 1 + (k % 2);
        EXPECT_EQ(c.px(k, 0), (3u << 12) | col) << k;
        EXPECT_EQ(c.accum[k], 5 + 16 * ((c.px(k, 0) >> 8) & 255)) << k;
    }
    // Five drawn pixels: the sequence continues in the opposite phase.
    EXPECT_EQ(vary[PLEXO_VARY_DITHER], 0xAAAAAAAAu);
    c.fill_texture(0x00008000);
    c.fill_depth(100);
    std::fill(c.accum, c.accum + 8, 0xFFFFFFFFu);
    run(shader_kristal, make_span(0, 2, {1}), c);
    EXPECT_EQ(c.accum[0], 2047u);  // green 0x80 adds 2048, wrapping
}

TEST_P(routines, EmptyRoutinesChangeNothing) {
    canvas c(8, 2);
    depth_scene(c);
    c.fill_colour(0x00123456);
    vary[PLEXO_VARY_DITHER] = 0x55555555;
    std::vector<uint32_t> slots(vary, vary + PLEXO_VARY_SLOTS);
    for (int sh : {shader_reflect, shader_fog, shader_hutan}) {
        run(sh, make_span(0, 16, {1, 2, 3, 4}, {1, 1, 1, 1}), c);
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(c.colour[i], 0x00123456u);
            EXPECT_EQ(c.depth[i], std::numeric_limits<int32_t>::max());
        }
        EXPECT_EQ(std::vector<uint32_t>(vary, vary + PLEXO_VARY_SLOTS), slots);
    }
}

// ---- missing and undersized buffers ----

TEST_P(routines, MissingOrSmallBuffersWriteNothing) {
    canvas c(16, 4);
    depth_scene(c);
    struct {
        int shader;
        int slot;       // the slot whose buffer is taken away or shrunk
        int64_t bytes;  // -1: missing
    } cases[] = {
        {shader_2d, PLEXO_VARY_TARGET, -1},      {shader_2d, PLEXO_VARY_TARGET, 16 * 4 * 2},
        {shader_2d, PLEXO_VARY_TEXTURE, -1},     {shader_font, PLEXO_VARY_TEXTURE, -1},
        {shader_prewindow, PLEXO_VARY_TARGET, -1}, {shader_normal, PLEXO_VARY_ZBUFFER, -1},
        {shader_normal, PLEXO_VARY_ZBUFFER, 16 * 4 * 4 - 4}, {shader_normal, PLEXO_VARY_TEXTURE, 512 * 511 * 4},
        {shader_flat, PLEXO_VARY_ZBUFFER, 16 * 3 * 4}, {shader_kristal, PLEXO_VARY_ACCUM, -1},
        {shader_kristal, PLEXO_VARY_ACCUM, 100},  {shader_rumput, PLEXO_VARY_TEXTURE, -1},
        {shader_laut, PLEXO_VARY_TARGET, 16 * 4 * 4 - 4},
    };
    for (auto k : cases) {
        c.bind(k.shader == shader_font);
        c.fill_colour(0x00123456);
        c.fill_depth(1000);
        vary[PLEXO_VARY_DITHER] = 0x55555555;
        vary[PLEXO_VARY_STRIDE] = 16;
        plexo_buffer& b = c.ctx.buffer[k.slot];
        if (k.bytes < 0) b = plexo_buffer{};
        else b.size = k.bytes;
        run(k.shader, make_span(3 * 16, 16, {1, 2, 3, 4}, {0, 1, 0, 16}), c);
        for (int i = 0; i < 64; ++i) {
            EXPECT_EQ(c.colour[i], 0x00123456u) << k.shader << " slot " << k.slot;
            EXPECT_EQ(c.depth[i], 1000) << k.shader << " slot " << k.slot;
        }
        EXPECT_EQ(vary[PLEXO_VARY_DITHER], 0x55555555u);
    }
}

// A block whose last word lies just before a page that may not be touched, so that any
// read or write past it ends the test with a fault.
struct fenced_block {
    uint8_t* map = nullptr;
    size_t map_bytes = 0;
    uint8_t* data = nullptr;
    explicit fenced_block(int64_t bytes) {
        const size_t page = size_t(sysconf(_SC_PAGESIZE));
        const size_t pages = (size_t(bytes) + page - 1) / page + 1;
        map_bytes = pages * page;
        void* m = mmap(nullptr, map_bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m == MAP_FAILED) return;
        map = static_cast<uint8_t*>(m);
        if (mprotect(map + map_bytes - page, page, PROT_NONE) != 0) return;
        data = map + map_bytes - page - size_t(bytes);
    }
    ~fenced_block() {
        if (map) munmap(map, map_bytes);
    }
    plexo_buffer buffer(int64_t bytes, int32_t width, int32_t height) const {
        return plexo_buffer{data, bytes, 0, 0, width, height};
    }
};

// Every routine's batch form (the given form) over the rows of a frame that each end at
// the row's last pixel, at arbitrary steps, in buffers that claim no guard space and end
// just before a fenced page: the wide forms must not reach past the frame's last word.
void draw_fenced_rows(bool fast) {
    constexpr int32_t w = 37, h = 20;
    const int64_t bytes = int64_t(w) * h * 4;
    const fenced_block colour(bytes), depth(bytes), accum(bytes);
    ASSERT_TRUE(colour.data && depth.data && accum.data);
    canvas c(w, h);
    depth_scene(c);
    std::vector<plexo_span> rows;
    for (int32_t y = 0; y < h; ++y) {
        const int32_t x0 = (y * 7) % (w - 1);
        rows.push_back(make_span(y * w + x0, w - x0, {float(y * 1000 + 3), 2.5f, 17.3f, 4.1f},
                                 {-0.75f, 0.37f, 13.9f, 5.3f}));
    }
    // The last row, which ends at the fence, ends groups of eight and four at every offset.
    for (int32_t tail : {1, 3, 5, 9, 14, 23, 31}) {
        rows.back().first = w * h - tail;
        rows.back().count = tail;
        rows.back().inv_count = 1.0f / float(tail);
        for (int sh = 0; sh < int(std::size(builtin_routines)); ++sh) {
            c.bind(sh == shader_font);
            c.ctx.buffer[PLEXO_VARY_TARGET] = colour.buffer(bytes, w, h);
            c.ctx.buffer[PLEXO_VARY_ZBUFFER] = depth.buffer(bytes, w, h);
            c.ctx.buffer[PLEXO_VARY_ACCUM] = accum.buffer(bytes, w, h);
            std::fill_n(reinterpret_cast<int32_t*>(depth.data), w * h, std::numeric_limits<int32_t>::max());
            vary[PLEXO_VARY_STRIDE] = w;
            vary[PLEXO_VARY_DITHER] = 0x55555555;
            const span_routine r = builtin_form(builtin_routines[sh], fast);
            if (r.batch) r.batch(rows.data(), int32_t(rows.size()), &c.ctx);
            else for (const auto& q : rows) r.proc(&q, &c.ctx);
            // Drawn at all: "shaderflat" gave the frame's last pixel its depth.
            if (sh == shader_flat) {
                EXPECT_NE(reinterpret_cast<int32_t*>(depth.data)[w * h - 1], std::numeric_limits<int32_t>::max())
                    << "tail " << tail;
            }
        }
    }
}

TEST_P(routines, BatchesStayInsideBuffersWithoutGuardSpace) {
    for (simd_level level : {simd_level::avx2, simd_level::sse2}) {
        SCOPED_TRACE(level == simd_level::avx2 ? "AVX2 level" : "SSE2 baseline");
        const fast_simd_at at(level);
        draw_fenced_rows(GetParam().fast);
    }
}

}  // namespace
}  // namespace raster_test
