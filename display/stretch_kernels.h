// stretch_kernels.h
// The SIMD rows behind stretch_frame (stretch.cpp chooses one per plan and hands it the
// plan's tables): each writes `width` pixels of the row buffer from one source row; and the
// streaming store of finished rows.
// !!! stretch_avx2.cpp is compiled with -mavx2: nothing outside it may call its routine on a
// processor without AVX2, and it must define no inline function shared with other files
// (so these take plain pointers, not the plan with its vectors). !!!
#pragma once

#include <cstdint>

namespace plexo::stretch {

// columns: the source column of each target column.
void row_sse2(const int32_t* columns, int32_t width, const uint32_t* source, uint32_t* target);
// groups of 8 target columns, each served by one 8-pixel load at first[g] and the lane
// offsets lanes[8 g .. 8 g + 7]; columns after 8 * groups through the column map.
void row_avx2(const int32_t* first, const int32_t* lanes, int32_t groups, const int32_t* columns,
              int32_t width, const uint32_t* source, uint32_t* target);

// A row to the target with streaming stores (the head and tail pixels too), and the fence
// that ends a frame of them.
void store_stream(const uint32_t* row, uint32_t* target, int32_t count);
void stream_fence();

}  // namespace plexo::stretch
