// golden_test.cpp
// Golden frames: a few small scenes, one per routine family (depth-tested 3D, the dithered
// 3D pair, the keyed 2D blends) and one each for a sprite, a line of text and framed
// windows, drawn through the engine with the reference routines and held at zero tolerance
// against the text files in frames/ (format in golden_frame.h). The fast routines must
// draw the same frames. A failure writes the expected, actual and difference PNGs into the
// build folder's golden-failures/ and says so.
//
// After a deliberate change of what is drawn, rewrite the files and review their diff:
//   cmake --build build --target update-golden     (runs golden_tests --update-golden)
#include <array>
#include <string>
#include <vector>

#include "core/raster.h"
#include "core/texture.h"
#include "tests/unit/common/engine_fixture.h"
#include "tests/unit/common/test_options.h"
#include "tests/unit/golden/golden_frame.h"
#include "text2d/draw2d.h"
#include "text2d/text.h"

namespace golden_test {

using namespace plexo;
using plexo_test::frame_image;

constexpr uint32_t key = 0x00FF00FF;

// --- what the scenes draw with ---------------------------------------------------------

int32_t routine(const char* name) {
    const int32_t sh = find_shader(name);
    EXPECT_STREQ(shader_at(sh).name.c_str(), name);
    return sh;
}

uint32_t* texels(int32_t id) {
    ttexture& t = texture_at(id);
    if (!t.texels) t.load_file("golden-no-such-image.bmp");  // a missing file gives the block
    return t.texels;
}

// Texture 0: a picture of six colours in 4 x 4 tiles, with key-coloured diagonal bands.
// Texture 1: a smooth gradient.
void paint_textures() {
    const uint32_t colours[] = {0x00E04030, 0x0030A0E0, 0x00F0E060, 0x00206040, 0x00FFFFFF, 0x00402070};
    uint32_t* t0 = texels(0);
    uint32_t* t1 = texels(1);
    for (uint32_t v = 0; v < 512; ++v)
        for (uint32_t u = 0; u < 512; ++u) {
            t0[v * 512 + u] = ((u >> 3) + (v >> 3)) % 7 == 3 ? key : colours[((u >> 2) ^ (v >> 2)) % 6];
            t1[v * 512 + u] = (u * 8 & 0xFF) << 16 | (v * 8 & 0xFF) << 8 | 0x40;
        }
}

tvertex flat_vertex(int32_t x, int32_t y, int32_t u, int32_t v) { return {x << 16, y << 4, {0, u, v, 0, 0, 0}}; }
// Depth, and u and v in sixteenths of a texel, as the 3D routines read them.
tvertex deep_vertex(int32_t x, int32_t y, int32_t z, int32_t u, int32_t v) {
    return {x << 16, y << 4, {z, 0, u * 16, v * 16, 0, 0}};
}

void draw(const char* name, int32_t tx, std::vector<tvertex> polygon) {
    the_scene->renderer->draw(polygon.data(), int32_t(polygon.size()), texture_designation(tx),
                              shader_at(routine(name)).proc);
}

// Spare buffer 0 as the depth buffer, everything far away; spare buffer 1 as accumulation.
void depth_and_accumulation() {
    trender& r = *the_scene->renderer;
    const size_t n = size_t(r.width) * size_t(r.height);
    std::fill(r.copy_buffers[0], r.copy_buffers[0] + n, 1u << 30);
    std::fill(r.copy_buffers[1], r.copy_buffers[1] + n, 0u);
    vary[PLEXO_VARY_ZBUFFER] = PLEXO_DESIG_SPARE0;
    vary[PLEXO_VARY_ACCUM] = PLEXO_DESIG_SPARE0 + 1;
}

// --- the scenes ------------------------------------------------------------------------

void depth_tested() {
    depth_and_accumulation();
    draw("shadernormal", 0, {deep_vertex(2, 2, 500, 0, 0), deep_vertex(30, 4, 100, 40, 4), deep_vertex(8, 22, 900, 8, 30)});
    vary[PLEXO_VARY_COLOR] = 0x0040C040;
    draw("shaderflat", 0, {deep_vertex(4, 20, 50, 0, 0), deep_vertex(28, 12, 950, 0, 0), deep_vertex(20, 2, 300, 0, 0)});
    draw("shaderlaut", 1, {deep_vertex(10, 8, 200, 0, 0), deep_vertex(26, 8, 200, 16, 0), deep_vertex(26, 18, 200, 16, 10),
                           deep_vertex(10, 18, 200, 0, 10)});
    // Reflect, fog and hutan draw nothing, over everything.
    for (const char* none : {"shaderreflect", "shaderfog", "shaderhutan"})
        draw(none, 0, {deep_vertex(0, 0, 0, 0, 0), deep_vertex(32, 0, 0, 32, 0), deep_vertex(32, 24, 0, 32, 24)});
}

void dithered() {
    depth_and_accumulation();
    vary[PLEXO_VARY_DITHER] = 0x55555555;
    draw("shaderrumput", 0, {deep_vertex(6, 14, 400, 0, 0), deep_vertex(30, 14, 400, 24, 0), deep_vertex(30, 40, 400, 24, 26),
                             deep_vertex(6, 40, 400, 0, 26)});
    draw("shaderkristal", 0, {deep_vertex(34, 12, 300, 8, 0), deep_vertex(60, 20, 300, 40, 8), deep_vertex(40, 44, 300, 12, 36)});
    draw("shaderrumput", 1, {deep_vertex(24, 26, 350, 0, 0), deep_vertex(48, 26, 350, 24, 0), deep_vertex(48, 38, 350, 24, 12),
                             deep_vertex(24, 38, 350, 0, 12)});
}

void blended_2d() {
    draw("shader2d", 1, {flat_vertex(0, 0, 0, 0), flat_vertex(32, 0, 32, 0), flat_vertex(32, 24, 32, 24), flat_vertex(0, 24, 0, 24)});
    draw("shader2dmul", 0, {flat_vertex(2, 2, 0, 0), flat_vertex(18, 2, 16, 0), flat_vertex(18, 14, 16, 12), flat_vertex(2, 14, 0, 12)});
    draw("shader2dmulover", 0, {flat_vertex(12, 8, 20, 4), flat_vertex(30, 8, 38, 4), flat_vertex(30, 20, 38, 16),
                                flat_vertex(12, 20, 20, 16)});
    draw("shader2dwindow", 0, {flat_vertex(16, 1, 0, 0), flat_vertex(28, 12, 22, 0), flat_vertex(16, 23, 22, 22),
                               flat_vertex(4, 12, 0, 22)});
}

void sprites() {
    const int32_t sh = routine("shader2d");
    draw_sprite(0, -6, -4, 14, 12, 0, 0, 20, 16, sh);   // partly off the frame
    draw_sprite(0, 12, 6, 36, 26, 40, 8, 16, 32, sh);   // mirrored, past the right and bottom edges
    scn_setclip(4, 4, 28, 20);
    draw_sprite(0, 0, 14, 32, 24, 64, 64, 96, 74, sh);  // cut by the clip rectangle
}

// A font whose 95 glyphs are 5 x 9 cells of four coverage levels (0, 85, 170, 255).
std::string pattern_font() {
    std::string f(1, char(95));
    for (int c = 32; c < 127; ++c) {
        const int i = c - 32;
        const char rec[6] = {char(c), char(i % 40 * 6), char(i / 40 * 10), 5, 9, char(64 + (c == ' ' ? 1 : 0))};
        f.append(rec, 6);
    }
    const int rows = 30;
    f += char(rows);
    std::string atlas(size_t(256) * rows, char(0xFF));  // stored inverted: 0xFF is no coverage
    for (int c = 33; c < 127; ++c)
        for (int gy = 0; gy < 9; ++gy)
            for (int gx = 0; gx < 5; ++gx) {
                const int i = c - 32, coverage = (c * 7 + gx * 3 + gy * 5) % 4 * 85;
                atlas[size_t(i / 40 * 10 + gy) * 256 + size_t(i % 40 * 6 + gx)] = char(255 - coverage);
            }
    return f + atlas;
}

void text_line() {
    const std::string font = pattern_font();
    std::ofstream("golden.fnt", std::ios::binary).write(font.data(), std::streamsize(font.size()));
    fnt_init(0, "golden.fnt");
    fnt_textout(0, 1, 1, 0x00FFE080, 0, "Plexo: golden text!");
    vary[PLEXO_VARY_OPACITY] = 128;
    fnt_textout(0, 20, 7, 0x0080FF80, 0, "half as strong");
}

void framed_windows() {
    uint32_t* skin = texels(15);
    for (uint32_t v = 0; v < 24; ++v)  // skin 0: 3 x 3 cells of 8 texels, the centre cell keyed in part
        for (uint32_t u = 0; u < 24; ++u)
            skin[v * 512 + u] = u / 8 == 1 && v / 8 == 1 && (u + v) % 3 == 0 ? key
                                : 0x00203040u + ((u / 8 + v / 8 * 3) * 0x00181008u) + ((u ^ v) & 7) * 0x00010101u;
    draw_sprite(0, 0, 0, 64, 48, 0, 0, 64, 48, routine("shader2d"));
    draw_window(0, 8, 8, 5, 3);
    draw_window(0, 40, 24, 2, 2);
}

// --- the table -------------------------------------------------------------------------

struct scene_case {
    const char* name;
    int32_t width, height;
    uint32_t backdrop;
    const char* about;
    void (*draw)();
};

struct form {
    const char* name;
    bool reference;
};
inline void PrintTo(const scene_case& s, std::ostream* os) { *os << s.name; }
inline void PrintTo(const form& f, std::ostream* os) { *os << f.name; }

class golden : public plexo_test::engine_fixture, public ::testing::WithParamInterface<std::tuple<scene_case, form>> {
protected:
    void SetUp() override {
        const auto& [scene, f] = GetParam();
        setup_ = {scene.width, scene.height, scene.backdrop, true, f.reference};
        engine_fixture::SetUp();
        paint_textures();
    }
};

const scene_case scenes[] = {
    {"depth3d", 32, 24, 0x00101820, "shadernormal, shaderflat and shaderlaut through one depth buffer;\nshaderreflect, shaderfog and shaderhutan over them change nothing",
     depth_tested},
    {"dither3d", 64, 48, 0x00000000, "shaderrumput and shaderkristal from dither word 0x55555555, depth-tested",
     dithered},
    {"blend2d", 32, 24, 0x00000000, "a shader2d gradient under shader2dmul, shader2dmulover and shader2dwindow quads",
     blended_2d},
    {"sprite", 32, 24, 0x00334455, "draw_sprite with shader2d: off the frame, mirrored, clipped",
     sprites},
    {"text", 64, 16, 0x00202040, "two lines of fnt_textout in a pattern font, the second at opacity 128",
     text_line},
    {"window", 64, 48, 0x00000000, "two draw_window frames (shaderprewindow, shader2dwindow) over a picture",
     framed_windows},
};
const form forms[] = {{"reference", true}, {"fast", false}};

TEST_P(golden, frame_matches_its_file) {
    const auto& [scene, f] = GetParam();
    scene.draw();
    frame_image actual{scene.width, scene.height, {frame(), frame() + size_t(scene.width) * size_t(scene.height)}};
    const std::string file = std::string(PLEXO_GOLDEN_DIR) + "/" + scene.name + ".txt";

    if (plexo_test::options().update_golden) {
        if (!f.reference) GTEST_SKIP() << "the files are written from the reference forms";
        std::ofstream(file, std::ios::binary) << plexo_test::golden_text(actual, std::string(scene.about) +
                                                        "\nWritten by `cmake --build build --target update-golden`; "
                                                        "review the diff before committing.");
        std::printf("wrote %s\n", file.c_str());
        return;
    }
    std::ifstream in(file, std::ios::binary);
    ASSERT_TRUE(in) << file << " is missing: cmake --build build --target update-golden writes it";
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    frame_image expected;
    std::string reason;
    ASSERT_TRUE(plexo_test::golden_parse(text, expected, reason)) << file << ": " << reason;
    const int64_t differ = plexo_test::golden_differences(expected, actual);
    if (differ == 0) return;
    const std::string name = std::string(scene.name) + "-" + f.name;
    ADD_FAILURE() << scene.name << " (" << f.name << " routines): " << differ << " of " << actual.pixels.size()
                  << " pixels differ from " << file << " (frame " << actual.width << " x " << actual.height
                  << ", file " << expected.width << " x " << expected.height << ")\n"
                  << plexo_test::golden_write_failure(PLEXO_GOLDEN_FAILURES, name, expected, actual);
}

std::string case_name(const ::testing::TestParamInfo<std::tuple<scene_case, form>>& info) {
    return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(frames, golden, ::testing::Combine(::testing::ValuesIn(scenes), ::testing::ValuesIn(forms)), case_name);

// The text format itself: a frame survives the round trip, with one- and two-letter codes.
TEST(golden_format, frames_round_trip_and_bad_files_are_named) {
    for (const uint32_t colours : {3u, 62u, 63u, 3072u}) {
        frame_image f{64, 48, {}};
        for (uint32_t i = 0; i < 64 * 48; ++i) f.pixels.push_back((i % colours) * 0x00010203u);
        frame_image back;
        std::string reason;
        ASSERT_TRUE(plexo_test::golden_parse(plexo_test::golden_text(f, "about\nit"), back, reason)) << reason;
        EXPECT_EQ(back.pixels, f.pixels) << colours << " colours";
        EXPECT_EQ(plexo_test::golden_differences(f, back), 0);
        back.pixels[100] ^= 1;
        EXPECT_EQ(plexo_test::golden_differences(f, back), 1);
    }
    frame_image small{2, 1, {1, 2}}, out;
    std::string text = plexo_test::golden_text(small, ""), reason;
    EXPECT_FALSE(plexo_test::golden_parse("not a frame\n", out, reason));
    EXPECT_FALSE(plexo_test::golden_parse(text.substr(0, text.size() - 2) + "\n", out, reason));
    EXPECT_NE(reason.find("row 0"), std::string::npos) << reason;
    text[text.size() - 2] = 'Z';
    EXPECT_FALSE(plexo_test::golden_parse(text, out, reason));
    EXPECT_NE(reason.find("not in the palette"), std::string::npos) << reason;
}

}  // namespace golden_test
