// bulk_kernels.h
// The store paths behind fill_pixels and copy_pixels (bulk.cpp chooses one per call): one
// kernel over the vector width (16 bytes in bulk.cpp, 32 in bulk_avx.cpp) and the store
// kind (cached or streaming). It aligns the destination with single pixels, writes the
// body in runs (256 bytes cached, 64 streaming) and finishes the tail; the streaming kind
// ends the runs with a store fence and writes the tail pixel by pixel.
// !!! bulk_avx.cpp is compiled with -mavx: nothing outside it may call its kernels on a
// processor without AVX, and it must define no inline function shared with other files
// (its vector type lives in its own unnamed namespace, so every kernel it instantiates is
// its own). !!!
#pragma once

#include <emmintrin.h>
#include <cstddef>
#include <cstdint>

namespace plexo::bulk {

enum class store_kind { cached, stream };

// A vector type V provides: `lanes` (pixels per vector), `type`, splat(value), load(s) and
// store<K>(d, v) (an aligned store of kind K).

// What a run writes: one value everywhere, or the pixels of a source block. Both are
// templates over V, so that nothing here is an inline function of its own.
template <class V>
struct fill_source {
    uint32_t value;
    uint32_t pixel() { return value; }
    typename V::type vector() { return V::splat(value); }
};
template <class V>
struct copy_source {
    const uint32_t* s;
    uint32_t pixel() { return *s++; }
    typename V::type vector() {
        const typename V::type v = V::load(s);
        s += V::lanes;
        return v;
    }
};

template <class V, store_kind K, class Source>
inline void store_run(uint32_t* d, Source src, size_t n) {
    // Pixels per run: 256 bytes through the caches (fewer loop steps per byte; the tail
    // goes by vectors), 64 bytes streaming (its tail goes pixel by pixel).
    constexpr size_t run = K == store_kind::cached ? 64 : 16;
    constexpr size_t group = run / V::lanes;
    // Single pixels until the destination is aligned to the vector (uint32_t pointers are
    // always 4-byte aligned).
    const size_t mis = (reinterpret_cast<uintptr_t>(d) & (V::lanes * 4 - 1)) / 4;
    size_t head = mis ? V::lanes - mis : 0;
    if (head > n) head = n;
    for (size_t i = 0; i < head; ++i) *d++ = src.pixel();
    n -= head;
    for (; n >= run; n -= run, d += run) {
        // A run's loads all go before its stores: a load that follows a store to an address
        // with the same low 12 bits waits for it (frames are page-aligned blocks).
        typename V::type v[group];
#pragma GCC unroll 16
        for (size_t k = 0; k < group; ++k) v[k] = src.vector();
#pragma GCC unroll 16
        for (size_t k = 0; k < group; ++k) V::template store<K>(d + k * V::lanes, v[k]);
    }
    if constexpr (K == store_kind::stream) {
        _mm_sfence();
    } else {
        for (; n >= V::lanes; n -= V::lanes, d += V::lanes) V::template store<K>(d, src.vector());
    }
    while (n--) *d++ = src.pixel();
}

void fill_sse2(uint32_t* d, uint32_t value, size_t n);
void fill_sse2_stream(uint32_t* d, uint32_t value, size_t n);
void copy_sse2(uint32_t* d, const uint32_t* s, size_t n);
void copy_sse2_stream(uint32_t* d, const uint32_t* s, size_t n);

void fill_avx(uint32_t* d, uint32_t value, size_t n);
void fill_avx_stream(uint32_t* d, uint32_t value, size_t n);
void copy_avx(uint32_t* d, const uint32_t* s, size_t n);
void copy_avx_stream(uint32_t* d, const uint32_t* s, size_t n);

}  // namespace plexo::bulk
