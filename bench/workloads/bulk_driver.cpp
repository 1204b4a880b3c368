// bulk_driver.cpp
// W0 and the machine's limits: the engine's fill_pixels and copy_pixels on 640 x 480 frame
// blocks beside memset and memcpy of the same bytes, and the limits of the keyed copy of
// W2 (memcpy of its rows, and a branch-free SSE2 compare-and-select loop). size=WxH runs
// the four frame operations on a frame of that size instead (e.g. one larger than the
// last-level cache), with proportionally fewer frames per batch.
//
// Usage: bench_bulk op=fill_pixels|memset|copy_pixels|memcpy|rows_memcpy|rows_select
//                   [size=WxH] [budget=seconds]
#include <emmintrin.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "bench_common.h"
#include "core/bulk.h"
#include "core/engine.h"
#include "core/pool.h"

namespace {

int frames_per_batch = 1000;
constexpr int copies_per_batch = 200;  // as W2
int frame_w = FRAME_W, frame_h = FRAME_H;
int frame_pixels = FRAME_W * FRAME_H;

struct bulk {
    uint32_t* frame = nullptr;  // both are frame blocks of the pool, as the renderer's buffers
    uint32_t* source = nullptr;
    uint32_t* texture = nullptr;
    std::string op;
};

// The keyed copy of W2 without a rasteriser: rows of 512 texels into the frame at x = 64.
void rows_memcpy(bulk& b) {
    for (int y = 0; y < FRAME_H; y++)
        std::memcpy(b.frame + y * FRAME_W + W2_X, b.texture + y * TEX_SIZE, TEX_SIZE * 4);
}

void rows_select(bulk& b) {
    const __m128i key = _mm_set1_epi32(static_cast<int>(KEY));
    for (int y = 0; y < FRAME_H; y++) {
        const uint32_t* s = b.texture + y * TEX_SIZE;
        uint32_t* d = b.frame + y * FRAME_W + W2_X;
        for (int x = 0; x < TEX_SIZE; x += 4) {
            __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
            __m128i o = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
            __m128i m = _mm_cmpeq_epi32(t, key);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x),
                             _mm_or_si128(_mm_and_si128(m, o), _mm_andnot_si128(m, t)));
        }
    }
}

void work(void* p) {
    bulk& b = *static_cast<bulk*>(p);
    if (b.op == "fill_pixels") {
        for (int i = 0; i < frames_per_batch; i++) plexo::fill_pixels(b.frame, CLEAR_COLOUR, frame_pixels);
    } else if (b.op == "memset") {
        for (int i = 0; i < frames_per_batch; i++) std::memset(b.frame, 0x33, size_t(frame_pixels) * 4);
    } else if (b.op == "copy_pixels") {
        for (int i = 0; i < frames_per_batch; i++) plexo::copy_pixels(b.frame, b.source, frame_pixels);
    } else if (b.op == "memcpy") {
        for (int i = 0; i < frames_per_batch; i++) std::memcpy(b.frame, b.source, size_t(frame_pixels) * 4);
    } else if (b.op == "rows_memcpy") {
        for (int i = 0; i < copies_per_batch; i++) rows_memcpy(b);
    } else {
        for (int i = 0; i < copies_per_batch; i++) rows_select(b);
    }
}

void prepare(void* p) {
    bulk& b = *static_cast<bulk*>(p);
    std::memset(b.frame, 0, size_t(frame_pixels) * 4);
}

uint32_t check(void* p) {
    const bulk& b = *static_cast<const bulk*>(p);
    return frame_crc(b.frame, frame_w, frame_h, frame_w * 4);
}

}  // namespace

int main(int argc, char** argv) {
    bulk b;
    b.op = arg_value(argc, argv, "op", "");
    const double budget = bench_budget(argc, argv);
    const bool rows = b.op == "rows_memcpy" || b.op == "rows_select";
    if (!rows && b.op != "fill_pixels" && b.op != "memset" && b.op != "copy_pixels" && b.op != "memcpy") {
        fprintf(stderr, "bench_bulk: unknown op '%s'\n", b.op.c_str());
        return 2;
    }
    parse_size(arg_value(argc, argv, "size", nullptr), &frame_w, &frame_h);
    if (rows || frame_w <= 0 || frame_h <= 0 || frame_w > 16384 || frame_h > 16384) {
        frame_w = FRAME_W;
        frame_h = FRAME_H;
    }
    frame_pixels = frame_w * frame_h;
    frames_per_batch = std::max(5, int(1000.0 * (FRAME_W * FRAME_H) / frame_pixels));
    plexo::engine_start();
    plexo::pool_alloc_frame(b.frame, frame_w, frame_h);
    plexo::pool_alloc_frame(b.source, frame_w, frame_h);
    plexo::pool_alloc(b.texture, TEX_SIZE * TEX_SIZE * 4);
    fill_background_sized(b.source, frame_w, frame_w, frame_h);
    fill_texture(b.texture, TEX_SIZE);
    printf("texture %08x\n", frame_crc(b.texture, TEX_SIZE, TEX_SIZE, TEX_SIZE * 4));
    batch_job job = {prepare, work, check, &b};
    run_batches(&job, rows ? copies_per_batch * TEX_SIZE * FRAME_H : frames_per_batch, budget);
    plexo::pool_free(b.texture);
    plexo::pool_free(b.source);
    plexo::pool_free(b.frame);
    plexo::engine_stop();
    return 0;
}
