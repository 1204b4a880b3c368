// bulk_avx.cpp
// 32-byte store paths of fill_pixels and copy_pixels (compiled with -mavx; bulk.cpp calls
// them only when the processor and the system support AVX).
#include <immintrin.h>

#include "core/bulk_kernels.h"

namespace plexo::bulk {

namespace {

// Single pixels until the destination is 32-byte aligned (at most 7).
size_t head_pixels(const uint32_t* d, size_t n) {
    const size_t mis = (reinterpret_cast<uintptr_t>(d) & 31) / 4;
    const size_t head = mis ? 8 - mis : 0;
    return head < n ? head : n;
}

}  // namespace

void fill_avx(uint32_t* d, uint32_t value, size_t n) {
    const size_t head = head_pixels(d, n);
    for (size_t i = 0; i < head; ++i) *d++ = value;
    n -= head;
    const __m256i v = _mm256_set1_epi32(static_cast<int>(value));
    for (; n >= 16; n -= 16, d += 16) {
        _mm256_store_si256(reinterpret_cast<__m256i*>(d), v);
        _mm256_store_si256(reinterpret_cast<__m256i*>(d + 8), v);
    }
    if (n >= 8) {
        _mm256_store_si256(reinterpret_cast<__m256i*>(d), v);
        d += 8;
        n -= 8;
    }
    while (n--) *d++ = value;
}

void fill_avx_stream(uint32_t* d, uint32_t value, size_t n) {
    const size_t head = head_pixels(d, n);
    for (size_t i = 0; i < head; ++i) *d++ = value;
    n -= head;
    const __m256i v = _mm256_set1_epi32(static_cast<int>(value));
    for (; n >= 16; n -= 16, d += 16) {
        _mm256_stream_si256(reinterpret_cast<__m256i*>(d), v);
        _mm256_stream_si256(reinterpret_cast<__m256i*>(d + 8), v);
    }
    _mm_sfence();
    while (n--) *d++ = value;
}

void copy_avx(uint32_t* d, const uint32_t* s, size_t n) {
    const size_t head = head_pixels(d, n);
    for (size_t i = 0; i < head; ++i) *d++ = *s++;
    n -= head;
    for (; n >= 16; n -= 16, d += 16, s += 16) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 8));
        _mm256_store_si256(reinterpret_cast<__m256i*>(d), a);
        _mm256_store_si256(reinterpret_cast<__m256i*>(d + 8), b);
    }
    while (n--) *d++ = *s++;
}

void copy_avx_stream(uint32_t* d, const uint32_t* s, size_t n) {
    const size_t head = head_pixels(d, n);
    for (size_t i = 0; i < head; ++i) *d++ = *s++;
    n -= head;
    for (; n >= 16; n -= 16, d += 16, s += 16) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 8));
        _mm256_stream_si256(reinterpret_cast<__m256i*>(d), a);
        _mm256_stream_si256(reinterpret_cast<__m256i*>(d + 8), b);
    }
    _mm_sfence();
    while (n--) *d++ = *s++;
}

}  // namespace plexo::bulk
