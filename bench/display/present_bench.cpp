// present_bench.cpp
// display_present of a 640 x 480 frame: pump, lock, convert 480 rows, unlock, stretch to
// the client area, update the window. Argument: the zoom command (1025 half, 1026 the
// frame size, 1027 one and a half times).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "display/display.h"
#include "display/platform.h"

namespace {

using namespace plexo;

constexpr int32_t frame_width = 640;
constexpr int32_t frame_height = 480;

void BM_display_present(benchmark::State& state) {
    display_module_start();
    if (!display_open("present_bench", frame_width, frame_height)) {
        state.SkipWithError("no display (run under xvfb-run)");
        return;
    }
    const auto command = static_cast<uint32_t>(state.range(0));
    display_window_proc(display_window(), WM_SYSCOMMAND, command, 0);
    std::vector<uint32_t> frame(frame_width * frame_height);
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<uint32_t>(i * 2654435761u) & 0xFFFFFF;
    for (int i = 0; i < 10; ++i)  // settle the resize
        display_present(frame.data());
    int32_t cw = 0, ch = 0;
    display_platform().client_size(display_window(), cw, ch);
    for (auto _ : state)
        benchmark::DoNotOptimize(display_present(frame.data()));
    state.SetLabel(std::to_string(cw) + "x" + std::to_string(ch));
    state.SetItemsProcessed(state.iterations());
    display_close();
    display_module_stop();
    input_queue_reset();
}
BENCHMARK(BM_display_present)->Arg(1026)->Arg(1027)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
