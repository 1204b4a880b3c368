// stretch.h
// The stretched copy of the frame surface to the client area: nearest neighbour between two
// surfaces of 32-bit pixels in the same format. Sampling is SDL_SoftStretch's, so the
// picture is the one SDL_BlitScaled gives: with step = (n << 16) / m, target index i of m
// takes source index (step / 2 + i * step) >> 16 of n. A plan (column and row maps, the row
// routine) is made once per pair of sizes. A target row is made once per source row and
// stored to every target row that repeats it; equal widths store the source rows
// themselves. Target rows of a target that would crowd the last-level cache (a quarter of
// it or more: bulk.h's threshold, half the cache, over two) are written with streaming
// stores from a row buffer; smaller targets through the caches, where the window system
// finds them, each row made in the first target row that takes it and copied from there
// (the plain path makes rows in the buffer and stores them with the C library's copy).
#pragma once

#include <cstdint>
#include <vector>

namespace plexo {

// Source index of target index i (0 <= i < m) when n source pixels are stretched to m.
int32_t stretch_source_index(int32_t i, int32_t n, int32_t m);

// Row routines, slowest first. The plain one is always there; the fastest the processor
// runs is chosen at start; tests and benchmarks may switch.
enum class stretch_isa { plain, sse2, avx2 };
bool stretch_isa_supported(stretch_isa isa);
void stretch_use_isa(stretch_isa isa);  // an unsupported one is ignored
stretch_isa stretch_isa_in_use();

struct stretch_plan;
// One stretched row of target_width pixels (into the row buffer or a target row).
using stretch_row = void (*)(const stretch_plan& plan, const uint32_t* source, uint32_t* target);
// One finished row of `count` pixels into the target surface.
using stretch_store = void (*)(const uint32_t* row, uint32_t* target, int32_t count);

struct stretch_plan {
    int32_t source_width = 0, source_height = 0;
    int32_t target_width = 0, target_height = 0;  // all 0: no plan, nothing is copied
    std::vector<int32_t> columns;  // source column of each target column
    std::vector<int32_t> rows;     // source row of each target row
    // The AVX2 row: per group of 8 target columns, its first source column and the 8 lane
    // offsets from it; `groups` leading groups are done so, the plain loop does the rest.
    std::vector<int32_t> group_first;
    std::vector<int32_t> group_lanes;
    int32_t groups = 0;
    stretch_isa isa = stretch_isa::plain;  // the routines the plan was made for
    stretch_row row = nullptr;              // null for equal widths: rows are stored as they are
    stretch_store store = nullptr;          // null: no plan
    std::vector<uint32_t> buffer;           // the row being repeated (target_width pixels)
};

// Makes the plan for the routines in use; false (and an empty plan) when a size is not
// positive.
bool stretch_plan_make(stretch_plan& plan, int32_t source_width, int32_t source_height,
                       int32_t target_width, int32_t target_height);
// The plan is for these sizes and for the routines in use.
bool stretch_plan_fits(const stretch_plan& plan, int32_t source_width, int32_t source_height,
                       int32_t target_width, int32_t target_height);

// The whole source surface to the whole target surface. Pitches are in bytes; rows of
// both are 4-byte aligned. Nothing outside the target's width x height pixels is written.
// The plan's row buffer may be written.
void stretch_frame(stretch_plan& plan, const uint8_t* source, int32_t source_pitch,
                   uint8_t* target, int32_t target_pitch);

}  // namespace plexo
