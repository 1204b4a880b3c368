// vary.h
// The vary block and the designation table: how the engine, scripts and span routines
// name buffers in 32-bit slots. One table maps a designation number to memory and size;
// the owners of buffers (renderer, textures, fonts, background), all in the engine, keep
// their entries current.
#pragma once

#include <cstdint>
#include "plexo_span.h"

namespace plexo {

// The process-wide vary block (PLEXO_VARY_SLOTS words). engine_start allocates it from the
// block pool and sets this pointer; engine_stop resets it to null.
extern uint32_t* vary;

// Records what designation `number` refers to; numbers outside 0..PLEXO_DESIG_COUNT-1 are ignored.
void designation_set(uint32_t number, const plexo_buffer& buffer);
// designation_set for `bytes` bytes of a pool block from `data`, width x height elements,
// with the guard bytes of the block's allocation around them.
void designate_block(uint32_t number, const void* data, int64_t bytes, int32_t width, int32_t height);
// Makes `number` designate nothing.
void designation_clear(uint32_t number);
// The buffer `number` designates; a zeroed plexo_buffer (data null) for none or any other number.
plexo_buffer designation_resolve(uint32_t number);
// How many times designation_set and designation_clear have run: a copy of resolved
// buffers is current while this count (and the vary slots it was resolved from) stand still.
uint64_t designation_changes();
// Fills ctx->buffer[0..6] from the current vary slots, ctx->vary and the frame size.
void resolve_context(plexo_context& ctx, int32_t frame_width, int32_t frame_height);

// Script method setvary: stores v into slot s unchanged (ValueError for s outside 0..17).
void setvary(int32_t slot, int32_t value);

}  // namespace plexo
