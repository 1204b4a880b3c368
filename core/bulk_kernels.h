// bulk_kernels.h
// The store paths behind fill_pixels and copy_pixels (bulk.cpp chooses one per call).
// Each kernel aligns the destination with single pixels, writes the body in 64-byte runs
// and finishes the tail pixel by pixel; the streaming forms end with a store fence.
// !!! bulk_avx.cpp is compiled with -mavx: nothing outside it may call its kernels on a
// processor without AVX, and it must define no inline function shared with other files. !!!
#pragma once

#include <cstddef>
#include <cstdint>

namespace plexo::bulk {

void fill_sse2(uint32_t* d, uint32_t value, size_t n);
void fill_sse2_stream(uint32_t* d, uint32_t value, size_t n);
void copy_sse2(uint32_t* d, const uint32_t* s, size_t n);
void copy_sse2_stream(uint32_t* d, const uint32_t* s, size_t n);

void fill_avx(uint32_t* d, uint32_t value, size_t n);
void fill_avx_stream(uint32_t* d, uint32_t value, size_t n);
void copy_avx(uint32_t* d, const uint32_t* s, size_t n);
void copy_avx_stream(uint32_t* d, const uint32_t* s, size_t n);

}  // namespace plexo::bulk
