// bulk.h
// Bulk operations on pixel and byte blocks: fills and copies with the store path chosen
// per call (bulk.cpp), and the switches tests and benchmarks use.
#pragma once

#include <cstdint>

namespace plexo {

// Counts that are not whole 64-byte runs are handled exactly; a null destination does
// nothing; counts <= 0 do nothing.
void fill_pixels(uint32_t* destination, uint32_t value, int32_t count);
void copy_pixels(uint32_t* destination, const uint32_t* source, int32_t count);
void copy_bytes(const void* source, void* destination, uint32_t count);  // source first; std::memcpy
void copy_words(const void* source, void* destination, int32_t count);   // count * 4 bytes

// fill_pixels and copy_pixels use ordinary stores below a size threshold (the block is about
// to be drawn over while still in the caches) and non-temporal stores with a store fence at
// or above it. The widest store path the processor offers is chosen at start; tests and
// benchmarks may switch paths and the threshold.
enum class bulk_isa { sse2, avx };
bool bulk_isa_supported(bulk_isa isa);
void bulk_use_isa(bulk_isa isa);  // an unsupported path is ignored
bulk_isa bulk_isa_in_use();
int64_t bulk_default_stream_threshold();  // bytes: half the last-level cache
void bulk_set_stream_threshold(int64_t bytes);
int64_t bulk_stream_threshold();

}  // namespace plexo
