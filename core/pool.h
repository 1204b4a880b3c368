// pool.h
// The block pool: every large buffer of the engine (frame buffers, texels, font atlases,
// the rasteriser's tables, the vary block) comes from here. Bulk operations on its blocks
// are in core/bulk.h.
//
// Guarantees:
// - A frame block of w x h pixels is one raw allocation of w * (h + 6) * 4 bytes; its start
//   is the raw address rounded up to 16 plus 12 * w bytes (three guard rows before, three
//   less the 0..15 bytes of slack after). 16-byte aligned whenever w is a multiple of 4.
// - A generic block of n bytes is n + 1024 raw bytes; its start is the raw address rounded
//   up to 16 plus 512 (at least 512 bytes before, at least 497 after).
// - The whole raw allocation is zeroed when the block is allocated.
// - pool_free finds every block it handed out, from its start or from any pointer inside
//   the block's allocation (the span table is freed through an offset pointer).
// - The slot table starts with 1001 slots and grows when they are all taken.
// - A failing raw allocation throws std::bad_alloc.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plexo {

void pool_reset();  // forgets every slot (engine_start); does not free
void pool_alloc_frame_raw(void** holder, int32_t width, int32_t height);
void pool_alloc_raw(void** holder, int32_t size);
void pool_free_raw(void** holder);  // null holder: nothing; sets the holder to null

template <class T> void pool_alloc_frame(T*& holder, int32_t width, int32_t height) {
    pool_alloc_frame_raw(reinterpret_cast<void**>(&holder), width, height);
}
template <class T> void pool_alloc(T*& holder, int32_t size) {
    pool_alloc_raw(reinterpret_cast<void**>(&holder), size);
}
template <class T> void pool_free(T*& holder) { pool_free_raw(reinterpret_cast<void**>(&holder)); }

// Bytes of the block's raw allocation before and after [start, start + size).
struct pool_extent {
    int64_t before = 0;
    int64_t after = 0;
};
pool_extent pool_block_extent(const void* start, int64_t size);

size_t pool_blocks_in_use();

}  // namespace plexo
