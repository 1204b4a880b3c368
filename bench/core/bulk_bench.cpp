// bulk_bench.cpp
// fill_pixels and copy_pixels against memset and memcpy of the same bytes, in the same run,
// on a 640 x 480 frame (in the caches: ordinary stores) and on a frame of at least twice the
// last-level cache (non-temporal stores). The "sse2" rows pin the 16-byte path.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "core/bulk.h"
#include "core/pool.h"

namespace {

// Twice the last-level cache (the default streaming threshold is half of it), at least
// 4096 x 4096 pixels.
int64_t large_frame_pixels() {
    const int64_t pixels = plexo::bulk_default_stream_threshold();
    return pixels > 4096 * 4096 ? pixels : 4096 * 4096;
}

struct frames {
    explicit frames(int64_t n) : pixels(n) {
        a = static_cast<uint32_t*>(std::aligned_alloc(64, size_t(n) * 4));
        b = static_cast<uint32_t*>(std::aligned_alloc(64, size_t(n) * 4));
        std::memset(a, 1, size_t(n) * 4);
        std::memset(b, 2, size_t(n) * 4);
    }
    ~frames() {
        std::free(a);
        std::free(b);
    }
    int64_t pixels;
    uint32_t* a;
    uint32_t* b;
};

void with_isa(benchmark::State& state, plexo::bulk_isa isa, void (*body)(benchmark::State&)) {
    const plexo::bulk_isa was = plexo::bulk_isa_in_use();
    if (!plexo::bulk_isa_supported(isa)) {
        state.SkipWithError("path not supported here");
        return;
    }
    plexo::bulk_use_isa(isa);
    body(state);
    plexo::bulk_use_isa(was);
}

void fill_pixels(benchmark::State& state) {
    frames f(state.range(0));
    uint32_t v = 0;
    for (auto _ : state) {
        plexo::fill_pixels(f.a, v++, int32_t(f.pixels));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * f.pixels * 4);
}

void memset_frame(benchmark::State& state) {
    frames f(state.range(0));
    int v = 0;
    for (auto _ : state) {
        std::memset(f.a, v++ & 255, size_t(f.pixels) * 4);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * f.pixels * 4);
}

void copy_pixels(benchmark::State& state) {
    frames f(state.range(0));
    for (auto _ : state) {
        plexo::copy_pixels(f.b, f.a, int32_t(f.pixels));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * f.pixels * 4);
}

void memcpy_frame(benchmark::State& state) {
    frames f(state.range(0));
    for (auto _ : state) {
        std::memcpy(f.b, f.a, size_t(f.pixels) * 4);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * f.pixels * 4);
}

void fill_pixels_sse2(benchmark::State& s) { with_isa(s, plexo::bulk_isa::sse2, fill_pixels); }
void copy_pixels_sse2(benchmark::State& s) { with_isa(s, plexo::bulk_isa::sse2, copy_pixels); }

const int64_t small_frame = 640 * 480;

}  // namespace

BENCHMARK(memset_frame)->Arg(small_frame)->Arg(large_frame_pixels());
BENCHMARK(fill_pixels)->Arg(small_frame)->Arg(large_frame_pixels());
BENCHMARK(fill_pixels_sse2)->Arg(small_frame)->Arg(large_frame_pixels());
BENCHMARK(memcpy_frame)->Arg(small_frame)->Arg(large_frame_pixels());
BENCHMARK(copy_pixels)->Arg(small_frame)->Arg(large_frame_pixels());
BENCHMARK(copy_pixels_sse2)->Arg(small_frame)->Arg(large_frame_pixels());

BENCHMARK_MAIN();
