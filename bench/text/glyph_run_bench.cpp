// glyph_run_bench.cpp
// glyph_run from C++: the 2,000 lines of 40 characters of the text workload (the lines of
// bench_common.h) in the 16-pixel sans font made by plexo-mkfont, into a 640 x 480 frame
// with the real rasteriser and font routine. Reports glyphs per second; GlyphRunFast and
// GlyphRunReference differ in the span routines chosen (fast or plain reference forms).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench_common.h"
#include "core/engine.h"
#include "core/renderer.h"
#include "core/scene.h"
#include "core/vary.h"
#include "shading/registry.h"
#include "text2d/font.h"
#include "text2d/text.h"

namespace {

struct line {
    int x, y;
    std::string text;
};

std::vector<line> workload_lines() {
    bench_line* raw = make_lines(5, batch_items("W5"));
    std::vector<line> out;
    for (int i = 0; i < batch_items("W5"); ++i) out.push_back({raw[i].x, raw[i].y, raw[i].text});
    std::free(raw);
    return out;
}

void run(benchmark::State& state, bool fast) {
    plexo::engine_start();
    plexo::vary[PLEXO_VARY_OPACITY] = 256;
    plexo::use_fast_routines(fast);
    plexo::shader_table_clear();
    plexo::register_builtin_shaders();
    plexo::scene_create(FRAME_W, FRAME_H);
    plexo::fnt_init(0, PLEXO_FONTS_DIR "/sans16.fnt");
    const plexo::tfont& font = plexo::font_table[0];
    if (!font.glyphs['a'].present) {
        state.SkipWithError("cannot load " PLEXO_FONTS_DIR "/sans16.fnt");
    } else {
        const std::vector<line> lines = workload_lines();
        for (auto _ : state) {
            state.PauseTiming();
            plexo::the_scene->renderer->clear(BACK_COLOUR);
            state.ResumeTiming();
            for (const line& l : lines)
                plexo::glyph_run(font, l.x, l.y, TEXT_COLOUR, l.text, int32_t(l.text.size()));
        }
        state.SetItemsProcessed(state.iterations() * int64_t(lines.size()) * W5_LINE);
        state.counters["frame_crc"] =
            double(frame_crc(plexo::the_scene->renderer->current, FRAME_W, FRAME_H, FRAME_W * 4));
    }
    plexo::font_table_release();
    plexo::scene_destroy();
    plexo::shader_table_clear();
    plexo::use_fast_routines(true);
    plexo::engine_stop();
}

void GlyphRunFast(benchmark::State& state) { run(state, true); }
void GlyphRunReference(benchmark::State& state) { run(state, false); }

}  // namespace

BENCHMARK(GlyphRunFast)->Unit(benchmark::kMillisecond);
BENCHMARK(GlyphRunReference)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
