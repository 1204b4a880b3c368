// present_bench.cpp
// display_present of a 640 x 480 frame: pump, lock, convert 480 rows, unlock, stretch to
// the client area, update the window. Arguments: the zoom command (1025 half, 1026 the
// frame size, 1027 one and a half times) and the stretch routines (0 plain, 1 SSE2,
// 2 AVX2). And the stretch alone, in memory, beside SDL_SoftStretch on the same surfaces.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "display/display.h"
#include "display/platform.h"
#include "display/stretch.h"

namespace {

using namespace plexo;

constexpr int32_t frame_width = 640;
constexpr int32_t frame_height = 480;

// Indexed by the routines argument, so the order must follow the numeric values of stretch_isa
// that use_isa casts to: 0, 1, 2.
const char* const isa_names[] = {"plain", "sse2", "avx2"};

// Selects the stretch routines for the whole process. On false the benchmark is already marked as
// skipped and the selection is unchanged, so the caller can return at once with nothing to
// restore.
bool use_isa(benchmark::State& state, int64_t which) {
    const auto isa = static_cast<stretch_isa>(which);
    if (!stretch_isa_supported(isa)) {
        state.SkipWithError("the processor lacks these instructions");
        return false;
    }
    stretch_use_isa(isa);
    return true;
}

void BM_display_present(benchmark::State& state) {
    // Read before use_isa changes the selection. The library calls this function several times per
    // argument set, so everything set up here has to be undone before it returns.
    const stretch_isa before = stretch_isa_in_use();
    if (!use_isa(state, state.range(1)))
        return;
    display_module_start();
    if (!display_open("present_bench", frame_width, frame_height)) {
        state.SkipWithError("no display (run under xvfb-run)");
        stretch_use_isa(before);
        return;
    }
    const auto command = static_cast<uint32_t>(state.range(0));
    // The zoom command goes straight to the window procedure, ahead of the warm-up frames, so that
    // the change of size falls outside the timed loop.
    display_window_proc(display_window(), WM_SYSCOMMAND, command, 0);
    // Multiplying the index by a large odd constant makes neighbouring pixels differ: index 1
    // gives 0x9E3779B1, which the mask cuts to 0x3779B1. The top byte stays zero.
    std::vector<uint32_t> frame(frame_width * frame_height);
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
    for (int i = 0; i < 10; ++i)  // settle the resize
        display_present(frame.data());
    // Asked only after the warm-up frames, so the label shows the client size really obtained and
    // not the one the zoom command implies.
    int32_t cw = 0, ch = 0;
    display_platform().client_size(display_window(), cw, ch);
    for (auto _ : state)
        benchmark::DoNotOptimize(display_present(frame.data()));
    state.SetLabel(std::to_string(cw) + "x" + std::to_string(ch) + " " +
                   isa_names[state.range(1)]);
    state.SetItemsProcessed(state.iterations());
    display_close();
    display_module_stop();
    input_queue_reset();
    stretch_use_isa(before);
}
// Each pair is zoom command, then routines. The 1027 rows differ only in the routines and can be
// compared directly.
BENCHMARK(BM_display_present)
    ->Args({1026, 2})
    ->Args({1027, 0})
    ->Args({1027, 1})
    ->Args({1027, 2})
    ->Unit(benchmark::kMillisecond);

// The frame surface to a surface of target_width x target_height in memory, XRGB8888.
struct stretch_surfaces {
    // Both pointers start null and are owned here, so ok() can tell a failed creation from a good
    // one.
    SDL_Surface* frame = nullptr;
    SDL_Surface* target = nullptr;
    stretch_surfaces(int32_t target_width, int32_t target_height) {
        frame = SDL_CreateRGBSurfaceWithFormat(0, frame_width, frame_height, 32,
                                               SDL_PIXELFORMAT_XRGB8888);
        target = SDL_CreateRGBSurfaceWithFormat(0, target_width, target_height, 32,
                                                SDL_PIXELFORMAT_XRGB8888);
        if (frame) {
            auto* p = static_cast<uint32_t*>(frame->pixels);
            // Treats the frame as one run of pixels, which holds because a 640-pixel row of 4
            // bytes gives a pitch of 2560 with no padding. The unsigned constant makes the product
            // wrap, giving the same pattern as in BM_display_present.
            for (int32_t i = 0; i < frame_width * frame_height; ++i)
                p[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
        }
    }
    // SDL_FreeSurface ignores a null pointer, so a half-made pair is released correctly too.
    ~stretch_surfaces() {
        SDL_FreeSurface(frame);
        SDL_FreeSurface(target);
    }
    bool ok() const { return frame && target; }
};

// Arguments: target width, target height, routines.
void BM_stretch_frame(benchmark::State& state) {
    const stretch_isa before = stretch_isa_in_use();
    if (!use_isa(state, state.range(2)))
        return;
    stretch_surfaces s(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
    // The plan depends only on the four sizes, so it is made once, outside the timed loop, and the
    // figures cover the stretch alone.
    stretch_plan plan;
    if (!s.ok() || !stretch_plan_make(plan, s.frame->w, s.frame->h, s.target->w, s.target->h)) {
        state.SkipWithError("no surfaces");
        return;
    }
    for (auto _ : state) {
        stretch_frame(plan, static_cast<const uint8_t*>(s.frame->pixels), s.frame->pitch,
                      static_cast<uint8_t*>(s.target->pixels), s.target->pitch);
        // Makes the compiler treat the written target as observed, so the stores of each pass are
        // kept.
        benchmark::ClobberMemory();
    }
    state.SetLabel(isa_names[state.range(2)]);
    state.SetItemsProcessed(state.iterations());
    stretch_use_isa(before);
}
// At 960 x 720 the three routines are compared; 640 x 480 is the equal-size case and 320 x 240 the
// halving one.
BENCHMARK(BM_stretch_frame)
    ->Args({960, 720, 0})
    ->Args({960, 720, 1})
    ->Args({960, 720, 2})
    ->Args({640, 480, 2})
    ->Args({320, 240, 2})
    ->Unit(benchmark::kMicrosecond);

// What SDL_BlitScaled does for the same surfaces (SDL_SoftStretch; SDL_BlitSurface when
// the sizes are equal).
void BM_sdl_stretch(benchmark::State& state) {
    stretch_surfaces s(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
    if (!s.ok()) {
        state.SkipWithError("no surfaces");
        return;
    }
    // With blending off the source pixels replace the target's and are not mixed with them.
    SDL_SetSurfaceBlendMode(s.frame, SDL_BLENDMODE_NONE);
    for (auto _ : state) {
        SDL_BlitScaled(s.frame, nullptr, s.target, nullptr);
        benchmark::ClobberMemory();
    }
    // One item is one whole frame, so the reported items per second are frames per second.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_sdl_stretch)
    ->Args({960, 720})
    ->Args({640, 480})
    ->Args({320, 240})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
