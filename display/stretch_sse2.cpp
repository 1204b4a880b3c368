// stretch_sse2.cpp
// The SSE2 row of the stretch, for any pair of widths: four pixels gathered through the
// column map, then one 16-byte store. And the streaming store of finished rows: the target
// is not read back, so its lines are written without being fetched first.
#include <emmintrin.h>

#include "display/stretch_kernels.h"

namespace plexo::stretch {

void row_sse2(const int32_t* c, int32_t width, const uint32_t* source, uint32_t* target) {
    int32_t x = 0;
    for (; x + 4 <= width; x += 4) {
        const __m128i four = _mm_setr_epi32(static_cast<int>(source[c[x]]),
                                            static_cast<int>(source[c[x + 1]]),
                                            static_cast<int>(source[c[x + 2]]),
                                            static_cast<int>(source[c[x + 3]]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(target + x), four);
    }
    for (; x < width; ++x)
        target[x] = source[c[x]];
}

void store_stream(const uint32_t* row, uint32_t* target, int32_t count) {
    int32_t i = 0;
    for (; i < count && (reinterpret_cast<uintptr_t>(target + i) & 15); ++i)
        _mm_stream_si32(reinterpret_cast<int*>(target + i), static_cast<int>(row[i]));
    for (; i + 16 <= count; i += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i + 4));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i + 8));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i + 12));
        _mm_stream_si128(reinterpret_cast<__m128i*>(target + i), a);
        _mm_stream_si128(reinterpret_cast<__m128i*>(target + i + 4), b);
        _mm_stream_si128(reinterpret_cast<__m128i*>(target + i + 8), c);
        _mm_stream_si128(reinterpret_cast<__m128i*>(target + i + 12), d);
    }
    for (; i + 4 <= count; i += 4)
        _mm_stream_si128(reinterpret_cast<__m128i*>(target + i),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i)));
    for (; i < count; ++i)
        _mm_stream_si32(reinterpret_cast<int*>(target + i), static_cast<int>(row[i]));
}

void stream_fence() { _mm_sfence(); }

}  // namespace plexo::stretch
