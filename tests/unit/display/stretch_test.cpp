// The stretched copy: every row routine against a plain per-pixel reference for a table of
// sizes, and against SDL_BlitScaled itself, whose picture the window showed before.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "core/bulk.h"
#include "display/stretch.h"

namespace plexo {
namespace {

struct size_case {
    int32_t source_width, source_height, target_width, target_height;
};

const size_case sizes[] = {
    {640, 480, 960, 720},   // "Zoom C" where there is no window frame
    {640, 480, 640, 480},   // unscaled: rows copied
    {640, 480, 1280, 960},  // twice
    {640, 480, 320, 240},   // half
    {640, 480, 655, 503},   // a user's resize, a little larger
    {640, 480, 633, 470},   // a little smaller
    {640, 480, 640, 720},   // rows repeated, columns as they are
    {640, 480, 960, 480},   // columns only
    {320, 240, 977, 733},   // an odd ratio near 3
    {7, 5, 13, 11},         // narrower than one 8-pixel group
    {13, 11, 7, 5},
    {9, 3, 17, 3},          // one group and a tail
    {17, 9, 1000, 3},       // a wide enlargement, fewer rows
    {1000, 3, 17, 9},       // a strong reduction
    {1, 1, 9, 5},           // one source pixel
    {9, 5, 1, 1},           // one target pixel
    {1, 7, 7, 1},
    {7, 1, 1, 7},
    {4, 4, 3, 7},  // where half a step rounded up instead of down would take other pixels
};

// SDL_SoftStretch's walk, written as SDL writes it: a 32-bit position that starts half a
// step in and grows by the step; its top 16 bits name the source pixel.
std::vector<int32_t> reference_indices(int32_t n, int32_t m) {
    std::vector<int32_t> out(m);
    const uint32_t step = (static_cast<uint32_t>(n) << 16) / static_cast<uint32_t>(m);
    uint32_t position = step / 2;
    for (int32_t i = 0; i < m; ++i, position += step)
        out[i] = static_cast<int32_t>(position >> 16);
    return out;
}

std::vector<stretch_isa> supported_isas() {
    std::vector<stretch_isa> out;
    for (stretch_isa isa : {stretch_isa::plain, stretch_isa::sse2, stretch_isa::avx2})
        if (stretch_isa_supported(isa))
            out.push_back(isa);
    return out;
}

// Switches the routines (and the streaming threshold that chooses the store) for one test
// and back.
class stretch_test : public ::testing::Test {
protected:
    stretch_isa before = stretch_isa_in_use();
    int64_t threshold = bulk_stream_threshold();
    void TearDown() override {
        stretch_use_isa(before);
        bulk_set_stream_threshold(threshold);
    }
};

// The stores a plan chooses by the target's size: streaming for every target, and through
// the caches for every target.
constexpr int64_t store_thresholds[] = {0, int64_t(1) << 62};

constexpr uint32_t untouched = 0xDEADBEEF;

// A surface in a padded buffer: rows of `pitch` pixels, the first pixel one word into the
// buffer so that rows are not 16-byte aligned, guard words all around.
struct padded_surface {
    int32_t width, height, pitch;
    std::vector<uint32_t> words;
    padded_surface(int32_t w, int32_t h, int32_t pad)
        : width(w), height(h), pitch(w + pad),
          words(static_cast<size_t>(w + pad) * h + 2, untouched) {}
    uint32_t* first() { return words.data() + 1; }
    uint8_t* bytes() { return reinterpret_cast<uint8_t*>(first()); }
    int32_t pitch_bytes() const { return pitch * 4; }
    uint32_t& at(int32_t x, int32_t y) { return first()[static_cast<size_t>(y) * pitch + x]; }
};

TEST_F(stretch_test, EveryRoutineTakesEachPixelFromTheSourcePixelItsIndexNames) {
    std::mt19937 random(20240611);
    for (const size_case& c : sizes) {
        padded_surface source(c.source_width, c.source_height, 3);
        for (int32_t y = 0; y < c.source_height; ++y)
            for (int32_t x = 0; x < c.source_width; ++x)
                source.at(x, y) = random();  // the top byte is carried too
        const std::vector<int32_t> columns = reference_indices(c.source_width, c.target_width);
        const std::vector<int32_t> rows = reference_indices(c.source_height, c.target_height);
        for (stretch_isa isa : supported_isas())
        for (const int64_t threshold : store_thresholds) {
            SCOPED_TRACE(::testing::Message()
                         << c.source_width << "x" << c.source_height << " to " << c.target_width
                         << "x" << c.target_height << ", routines " << static_cast<int>(isa)
                         << ", streaming threshold " << threshold);
            stretch_use_isa(isa);
            bulk_set_stream_threshold(threshold);
            stretch_plan plan;
            ASSERT_TRUE(stretch_plan_make(plan, c.source_width, c.source_height, c.target_width,
                                          c.target_height));
            padded_surface target(c.target_width, c.target_height, 5);
            stretch_frame(plan, source.bytes(), source.pitch_bytes(), target.bytes(),
                          target.pitch_bytes());
            int bad = 0;
            for (int32_t y = 0; y < c.target_height && bad < 5; ++y)
                for (int32_t x = 0; x < c.target_width && bad < 5; ++x)
                    if (target.at(x, y) != source.at(columns[x], rows[y])) {
                        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is not source ("
                                      << columns[x] << ", " << rows[y] << ")";
                        ++bad;
                    }
            // Nothing outside the target's pixels: the pads after each row and both guards.
            for (int32_t y = 0; y < c.target_height; ++y)
                for (int32_t x = c.target_width; x < target.pitch; ++x)
                    ASSERT_EQ(target.at(x, y), untouched) << "pad (" << x << ", " << y << ")";
            EXPECT_EQ(target.words.front(), untouched);
            EXPECT_EQ(target.words.back(), untouched);
        }
    }
}

// The window showed SDL_BlitScaled's picture before this copy replaced it; it still shows
// the same one, pixel for pixel.
TEST_F(stretch_test, PictureIsSdlBlitScaledsForEveryRoutine) {
    std::mt19937 random(7);
    for (const size_case& c : sizes) {
        SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, c.source_width, c.source_height,
                                                            32, SDL_PIXELFORMAT_XRGB8888);
        SDL_Surface* sdl = SDL_CreateRGBSurfaceWithFormat(0, c.target_width, c.target_height, 32,
                                                          SDL_PIXELFORMAT_XRGB8888);
        ASSERT_TRUE(frame && sdl) << SDL_GetError();
        SDL_SetSurfaceBlendMode(frame, SDL_BLENDMODE_NONE);
        for (int32_t y = 0; y < c.source_height; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(frame->pixels) +
                                                    y * frame->pitch);
            for (int32_t x = 0; x < c.source_width; ++x)
                row[x] = random() & 0xFFFFFF;
        }
        ASSERT_EQ(SDL_BlitScaled(frame, nullptr, sdl, nullptr), 0) << SDL_GetError();
        for (stretch_isa isa : supported_isas()) {
            SCOPED_TRACE(::testing::Message()
                         << c.source_width << "x" << c.source_height << " to " << c.target_width
                         << "x" << c.target_height << ", routines " << static_cast<int>(isa));
            stretch_use_isa(isa);
            stretch_plan plan;
            ASSERT_TRUE(stretch_plan_make(plan, c.source_width, c.source_height, c.target_width,
                                          c.target_height));
            std::vector<uint32_t> ours(static_cast<size_t>(c.target_width) * c.target_height);
            stretch_frame(plan, static_cast<const uint8_t*>(frame->pixels), frame->pitch,
                          reinterpret_cast<uint8_t*>(ours.data()), c.target_width * 4);
            int32_t mismatches = 0;
            for (int32_t y = 0; y < c.target_height; ++y) {
                const auto* row = reinterpret_cast<const uint32_t*>(
                    static_cast<const uint8_t*>(sdl->pixels) + y * sdl->pitch);
                for (int32_t x = 0; x < c.target_width; ++x)
                    mismatches += row[x] != ours[static_cast<size_t>(y) * c.target_width + x];
            }
            EXPECT_EQ(mismatches, 0);
        }
        SDL_FreeSurface(frame);
        SDL_FreeSurface(sdl);
    }
}

TEST_F(stretch_test, EnlargementsUseTheEightPixelGroupsWhereTheProcessorHasThem) {
    if (!stretch_isa_supported(stretch_isa::avx2))
        GTEST_SKIP() << "no AVX2";
    stretch_use_isa(stretch_isa::avx2);
    stretch_plan plan;
    ASSERT_TRUE(stretch_plan_make(plan, 640, 480, 960, 720));
    // Every group whose 8-pixel load ends inside the 640-pixel row: the last (target
    // columns 944 on) loads from source column 629; the next would load from 634.
    EXPECT_EQ(plan.groups, 119);
    ASSERT_TRUE(stretch_plan_make(plan, 640, 480, 320, 240));
    EXPECT_EQ(plan.groups, 0);  // a reduction: the gather
}

TEST_F(stretch_test, PlanIsRefusedForEmptySizesAndRemadeWhenSizesOrRoutinesChange) {
    stretch_plan plan;
    for (const size_case& c : {size_case{0, 480, 960, 720}, size_case{640, 0, 960, 720},
                               size_case{640, 480, 0, 720}, size_case{640, 480, 960, -1}}) {
        EXPECT_FALSE(stretch_plan_make(plan, c.source_width, c.source_height, c.target_width,
                                       c.target_height));
        EXPECT_FALSE(stretch_plan_fits(plan, c.source_width, c.source_height, c.target_width,
                                       c.target_height));
    }
    std::vector<uint32_t> source(4, 1), target(4, untouched);
    stretch_frame(plan, reinterpret_cast<const uint8_t*>(source.data()), 8,
                  reinterpret_cast<uint8_t*>(target.data()), 8);
    EXPECT_EQ(target, std::vector<uint32_t>(4, untouched));  // an empty plan copies nothing

    stretch_use_isa(stretch_isa::sse2);
    ASSERT_TRUE(stretch_plan_make(plan, 640, 480, 960, 720));
    EXPECT_TRUE(stretch_plan_fits(plan, 640, 480, 960, 720));
    EXPECT_FALSE(stretch_plan_fits(plan, 640, 480, 961, 720));
    EXPECT_FALSE(stretch_plan_fits(plan, 640, 480, 960, 721));
    EXPECT_FALSE(stretch_plan_fits(plan, 641, 480, 960, 720));
    stretch_use_isa(stretch_isa::plain);
    EXPECT_FALSE(stretch_plan_fits(plan, 640, 480, 960, 720));
}

}  // namespace
}  // namespace plexo
