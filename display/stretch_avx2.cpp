// stretch_avx2.cpp
// The AVX2 row of the stretch (compiled with -mavx2; stretch.cpp chooses it only where the
// processor and the system support AVX2): per group of 8 target pixels, one load of the 8
// source pixels from the group's first column and one lane permutation from the plan.
#include <immintrin.h>

#include "display/stretch_kernels.h"

namespace plexo::stretch {

void row_avx2(const int32_t* first, const int32_t* lanes, int32_t groups, const int32_t* columns,
              int32_t width, const uint32_t* source, uint32_t* target) {
    for (int32_t g = 0; g < groups; ++g) {
        const __m256i run = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + first[g]));
        const __m256i pick = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(lanes + 8 * g));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(target + 8 * g),
                            _mm256_permutevar8x32_epi32(run, pick));
    }
    for (int32_t x = 8 * groups; x < width; ++x)
        target[x] = source[columns[x]];
}

}  // namespace plexo::stretch
