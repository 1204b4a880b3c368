// vary.cpp
// The vary block pointer, the designation table behind its buffer slots, and setvary.
#include "core/vary.h"
#include "core/error.h"
#include "core/pool.h"

namespace plexo {

// Lets 32-bit slots name buffers by number, looked up in one table when a context is filled.
// Owners update the entries, so a slot keeps its number when the memory behind it is replaced. A
// filled context holds copies, which go stale once an entry or slot changes.
uint32_t* vary = nullptr;

namespace {
// Entry PLEXO_DESIG_NONE stays zeroed because designation_set skips it.
plexo_buffer table[PLEXO_DESIG_COUNT] = {};
uint64_t changes = 0;
}

void designation_set(uint32_t number, const plexo_buffer& buffer) {
    // Counted even for a number the next line rejects, so a new count may cost a needless resolve
    // but hides no change.
    ++changes;
    if (number < PLEXO_DESIG_COUNT && number != PLEXO_DESIG_NONE) table[number] = buffer;
}

void designate_block(uint32_t number, const void* data, int64_t bytes, int32_t width, int32_t height) {
    const pool_extent e = pool_block_extent(data, bytes);
    // The table hands out writable buffers; the owners' blocks are theirs to write.
    uint8_t* start = static_cast<uint8_t*>(const_cast<void*>(data));
    designation_set(number, plexo_buffer{start, bytes, e.before, e.after, width, height});
}

void designation_clear(uint32_t number) {
    ++changes;
    if (number < PLEXO_DESIG_COUNT) table[number] = plexo_buffer{};
}

uint64_t designation_changes() { return changes; }

plexo_buffer designation_resolve(uint32_t number) {
    return number < PLEXO_DESIG_COUNT ? table[number] : plexo_buffer{};
}

void resolve_context(plexo_context& ctx, int32_t frame_width, int32_t frame_height) {
    // With no vary block, buffers left from an earlier fill are zeroed.
    for (int i = 0; i < PLEXO_BUFFER_SLOTS; ++i)
        ctx.buffer[i] = vary ? designation_resolve(vary[i]) : plexo_buffer{};
    ctx.vary = vary;
    ctx.frame_width = frame_width;
    ctx.frame_height = frame_height;
}

void setvary(int32_t slot, int32_t value) {
    check_range("setvary", "s", slot, 0, PLEXO_VARY_SLOTS - 1);
    // Negative values wrap: -1 is stored as 0xFFFFFFFF.
    if (vary) vary[slot] = static_cast<uint32_t>(value);
}

}  // namespace plexo
