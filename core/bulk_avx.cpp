// bulk_avx.cpp
// 32-byte store paths of fill_pixels and copy_pixels (compiled with -mavx; bulk.cpp calls
// them only when the processor and the system support AVX).
#include <immintrin.h>

#include "core/bulk_kernels.h"

namespace plexo::bulk {

namespace {

struct avx {
    static constexpr size_t lanes = 8;
    using type = __m256i;
    static type splat(uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }
    static type load(const uint32_t* s) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s)); }
    template <store_kind K>
    static void store(uint32_t* d, type v) {
        if constexpr (K == store_kind::stream) _mm256_stream_si256(reinterpret_cast<__m256i*>(d), v);
        else _mm256_store_si256(reinterpret_cast<__m256i*>(d), v);
    }
};

}  // namespace

void fill_avx(uint32_t* d, uint32_t value, size_t n) {
    store_run<avx, store_kind::cached>(d, fill_source<avx>{value}, n);
}
void fill_avx_stream(uint32_t* d, uint32_t value, size_t n) {
    store_run<avx, store_kind::stream>(d, fill_source<avx>{value}, n);
}
void copy_avx(uint32_t* d, const uint32_t* s, size_t n) {
    store_run<avx, store_kind::cached>(d, copy_source<avx>{s}, n);
}
void copy_avx_stream(uint32_t* d, const uint32_t* s, size_t n) {
    store_run<avx, store_kind::stream>(d, copy_source<avx>{s}, n);
}

}  // namespace plexo::bulk
