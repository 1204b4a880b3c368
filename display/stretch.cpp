// stretch.cpp
// Stretch plans, the choice of row routine, the frame loop with its repeated rows, and the
// plain row and store. The SIMD rows and the streaming store live in stretch_sse2.cpp and
// stretch_avx2.cpp.
#include "display/stretch.h"

#include <cstring>

#include "core/bulk.h"
#include "display/stretch_kernels.h"

namespace plexo {

namespace {

// The rows and stores a plan can hold. The plain store is the C library's copy; the cached
// one is the engine's vector copy (glibc's memcpy is several times slower on some processors
// when the target lies a few bytes past the source modulo 4096, as frame rows can).
void store_copy(const uint32_t* row, uint32_t* target, int32_t count) {
    std::memcpy(target, row, static_cast<size_t>(count) * 4);
}

void store_cached(const uint32_t* row, uint32_t* target, int32_t count) {
    copy_pixels(target, row, count);
}

void row_plain(const stretch_plan& plan, const uint32_t* source, uint32_t* target) {
    const int32_t* columns = plan.columns.data();
    for (int32_t x = 0; x < plan.target_width; ++x)
        target[x] = source[columns[x]];
}

void row_sse2(const stretch_plan& plan, const uint32_t* source, uint32_t* target) {
    stretch::row_sse2(plan.columns.data(), plan.target_width, source, target);
}

void row_avx2(const stretch_plan& plan, const uint32_t* source, uint32_t* target) {
    stretch::row_avx2(plan.group_first.data(), plan.group_lanes.data(), plan.groups,
                      plan.columns.data(), plan.target_width, source, target);
}

stretch_isa best_isa() {
    if (stretch_isa_supported(stretch_isa::avx2))
        return stretch_isa::avx2;
    return stretch_isa::sse2;
}

stretch_isa& isa_in_use() {
    static stretch_isa isa = best_isa();
    return isa;
}

// The groups of 8 target columns that one 8-pixel load of the source row serves: the
// group's columns lie within 8 source pixels of its first, and the load ends inside the
// row. True when every group up to the row's end is so, as in every enlargement (a step
// below one pixel never skips one); the columns after the last group use the column map.
bool make_groups(stretch_plan& plan) {
    const int32_t whole = plan.target_width / 8;
    int32_t g = 0;
    for (; g < whole; ++g) {
        const int32_t first = plan.columns[8 * g];
        if (first > plan.source_width - 8)
            break;  // the row's end
        if (plan.columns[8 * g + 7] - first > 7)
            return false;
    }
    plan.groups = g;
    plan.group_first.resize(g);
    plan.group_lanes.resize(static_cast<size_t>(g) * 8);
    for (int32_t i = 0; i < g; ++i) {
        plan.group_first[i] = plan.columns[8 * i];
        for (int32_t lane = 0; lane < 8; ++lane)
            plan.group_lanes[8 * i + lane] = plan.columns[8 * i + lane] - plan.group_first[i];
    }
    return g > 0;
}

}  // namespace

int32_t stretch_source_index(int32_t i, int32_t n, int32_t m) {
    // 64-bit, so that no size overflows; below 65536 on a side this is SDL's 32-bit sum.
    // The largest index, (step / 2 + (m - 1) * step) >> 16, stays below n.
    const uint64_t step = (static_cast<uint64_t>(n) << 16) / static_cast<uint64_t>(m);
    return static_cast<int32_t>((step / 2 + static_cast<uint64_t>(i) * step) >> 16);
}

bool stretch_isa_supported(stretch_isa isa) {
    switch (isa) {
    case stretch_isa::plain:
    case stretch_isa::sse2: return true;  // the x86-64 baseline
    case stretch_isa::avx2:
        __builtin_cpu_init();  // harmless when done already; needed before main
        return __builtin_cpu_supports("avx2");  // also checks that the OS saves the registers
    }
    return false;
}

void stretch_use_isa(stretch_isa isa) {
    if (stretch_isa_supported(isa))
        isa_in_use() = isa;
}

stretch_isa stretch_isa_in_use() { return isa_in_use(); }

bool stretch_plan_make(stretch_plan& plan, int32_t source_width, int32_t source_height,
                       int32_t target_width, int32_t target_height) {
    plan = stretch_plan{};
    if (source_width <= 0 || source_height <= 0 || target_width <= 0 || target_height <= 0)
        return false;
    plan.source_width = source_width;
    plan.source_height = source_height;
    plan.target_width = target_width;
    plan.target_height = target_height;
    plan.isa = stretch_isa_in_use();
    plan.columns.resize(target_width);
    for (int32_t x = 0; x < target_width; ++x)
        plan.columns[x] = stretch_source_index(x, source_width, target_width);
    plan.rows.resize(target_height);
    for (int32_t y = 0; y < target_height; ++y)
        plan.rows[y] = stretch_source_index(y, source_height, target_height);

    // The window system reads the target right after: a target small enough to stay in the
    // last-level cache beside the frame and the window system's own copy is stored through
    // the caches, a larger one streamed past them.
    const bool stream = int64_t(target_width) * target_height * 4 * 2 >= bulk_stream_threshold();
    plan.store = plan.isa == stretch_isa::plain ? store_copy
                 : stream                       ? stretch::store_stream
                                                : store_cached;
    if (target_width == source_width)
        return true;  // the column map is the identity: no row routine
    plan.buffer.resize(target_width);
    switch (plan.isa) {
    case stretch_isa::plain: plan.row = row_plain; break;
    case stretch_isa::sse2: plan.row = row_sse2; break;
    case stretch_isa::avx2:
        // Reductions skip pixels and seldom fit the 8-pixel groups; the gather serves them.
        plan.row = make_groups(plan) ? row_avx2 : row_sse2;
        break;
    }
    return true;
}

bool stretch_plan_fits(const stretch_plan& plan, int32_t source_width, int32_t source_height,
                       int32_t target_width, int32_t target_height) {
    return plan.store && plan.source_width == source_width &&
           plan.source_height == source_height && plan.target_width == target_width &&
           plan.target_height == target_height && plan.isa == stretch_isa_in_use();
}

void stretch_frame(stretch_plan& plan, const uint8_t* source, int32_t source_pitch,
                   uint8_t* target, int32_t target_pitch) {
    if (!plan.store || !source || !target)
        return;
    // Through the caches the row is made in the first target row that takes it, and its
    // repeats are copied from there; otherwise it is made in the row buffer.
    const bool direct = plan.store == store_cached;
    uint32_t* finished = nullptr;  // the stretched row of source row `made`
    int32_t made = -1;
    for (int32_t y = 0; y < plan.target_height; ++y) {
        auto* out = reinterpret_cast<uint32_t*>(target + static_cast<int64_t>(y) * target_pitch);
        const int32_t from = plan.rows[y];
        const auto* in =
            reinterpret_cast<const uint32_t*>(source + static_cast<int64_t>(from) * source_pitch);
        if (!plan.row) {
            plan.store(in, out, plan.target_width);
            continue;
        }
        if (from != made) {
            made = from;
            finished = direct ? out : plan.buffer.data();
            plan.row(plan, in, finished);
            if (direct)
                continue;
        }
        plan.store(finished, out, plan.target_width);
    }
    if (plan.store == stretch::store_stream)
        stretch::stream_fence();  // the window system reads the surface next
}

}  // namespace plexo
