// bulk.cpp
// Bulk pixel operations: fill_pixels and copy_pixels (store path and streaming chosen per
// call), copy_bytes and copy_words, and the 16-byte SSE2 kernels that every x86-64
// processor runs. The 32-byte kernels live in bulk_avx.cpp, the kernel itself in
// bulk_kernels.h.
#include <emmintrin.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "core/bulk.h"
#include "core/bulk_kernels.h"
#include "core/pool.h"

namespace plexo {

namespace bulk {

namespace {

struct sse2 {
    static constexpr size_t lanes = 4;
    using type = __m128i;
    static type splat(uint32_t v) { return _mm_set1_epi32(static_cast<int>(v)); }
    static type load(const uint32_t* s) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(s)); }
    template <store_kind K>
    static void store(uint32_t* d, type v) {
        if constexpr (K == store_kind::stream) _mm_stream_si128(reinterpret_cast<__m128i*>(d), v);
        else _mm_store_si128(reinterpret_cast<__m128i*>(d), v);
    }
};

}  // namespace

void fill_sse2(uint32_t* d, uint32_t value, size_t n) {
    store_run<sse2, store_kind::cached>(d, fill_source<sse2>{value}, n);
}
void fill_sse2_stream(uint32_t* d, uint32_t value, size_t n) {
    store_run<sse2, store_kind::stream>(d, fill_source<sse2>{value}, n);
}
void copy_sse2(uint32_t* d, const uint32_t* s, size_t n) {
    store_run<sse2, store_kind::cached>(d, copy_source<sse2>{s}, n);
}
void copy_sse2_stream(uint32_t* d, const uint32_t* s, size_t n) {
    store_run<sse2, store_kind::stream>(d, copy_source<sse2>{s}, n);
}

}  // namespace bulk

namespace {

// The largest cache the kernel describes for cpu0 (sysfs), else what the C library reports.
// sysfs comes first: inside virtual machines the C library's CPUID reading can report the
// whole package's cache, several times what one core's cluster shares.
int64_t last_level_cache_bytes() {
    int64_t best = 0;
    for (int index = 0; index < 8; ++index) {
        const std::string path = "/sys/devices/system/cpu/cpu0/cache/index" + std::to_string(index) + "/size";
        FILE* f = std::fopen(path.c_str(), "r");
        if (!f) break;
        long long v = 0;
        char unit = 0;
        const int got = std::fscanf(f, "%lld%c", &v, &unit);
        std::fclose(f);
        if (got >= 1) {
            const int64_t bytes = unit == 'K' ? v << 10 : unit == 'M' ? v << 20 : v;
            if (bytes > best) best = bytes;
        }
    }
    if (best > 0) return best;
    for (int name : {_SC_LEVEL3_CACHE_SIZE, _SC_LEVEL2_CACHE_SIZE}) {
        const long v = sysconf(name);
        if (v > 0) return v;
    }
    return int64_t(8) << 20;  // nothing tells: a common L3 size
}

struct bulk_state {
    bulk_isa isa = bulk_isa_supported(bulk_isa::avx) ? bulk_isa::avx : bulk_isa::sse2;
    int64_t threshold = bulk_default_stream_threshold();
};

bulk_state& state() {
    static bulk_state s;
    return s;
}

}  // namespace

bool bulk_isa_supported(bulk_isa isa) {
    switch (isa) {
        case bulk_isa::sse2: return true;
        case bulk_isa::avx:
            __builtin_cpu_init();  // harmless when done already; needed before main
            return __builtin_cpu_supports("avx");  // checks that the OS saves the registers too
    }
    return false;
}

void bulk_use_isa(bulk_isa isa) {
    if (bulk_isa_supported(isa)) state().isa = isa;
}

bulk_isa bulk_isa_in_use() { return state().isa; }

// Half the last-level cache: a block that large would evict most of what the caches hold,
// and it will not be in them when it is next read anyway.
int64_t bulk_default_stream_threshold() { return last_level_cache_bytes() / 2; }

void bulk_set_stream_threshold(int64_t bytes) { state().threshold = bytes; }

int64_t bulk_stream_threshold() { return state().threshold; }

void fill_pixels(uint32_t* destination, uint32_t value, int32_t count) {
    if (!destination || count <= 0) return;
    const bulk_state& s = state();
    const size_t n = static_cast<size_t>(count);
    const bool stream = int64_t(n) * 4 >= s.threshold;
    if (s.isa == bulk_isa::avx)
        (stream ? bulk::fill_avx_stream : bulk::fill_avx)(destination, value, n);
    else
        (stream ? bulk::fill_sse2_stream : bulk::fill_sse2)(destination, value, n);
}

void copy_pixels(uint32_t* destination, const uint32_t* source, int32_t count) {
    if (!destination || !source || count <= 0) return;
    const bulk_state& s = state();
    const size_t n = static_cast<size_t>(count);
    const bool stream = int64_t(n) * 4 >= s.threshold;
    if (s.isa == bulk_isa::avx)
        (stream ? bulk::copy_avx_stream : bulk::copy_avx)(destination, source, n);
    else
        (stream ? bulk::copy_sse2_stream : bulk::copy_sse2)(destination, source, n);
}

void copy_bytes(const void* source, void* destination, uint32_t count) {
    if (!source || !destination) return;
    std::memcpy(destination, source, count);
}

void copy_words(const void* source, void* destination, int32_t count) {
    if (count <= 0 || !source || !destination) return;
    std::memcpy(destination, source, static_cast<size_t>(count) * 4);
}

}  // namespace plexo
