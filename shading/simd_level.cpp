// simd_level.cpp
// Which instruction set the fast span routines use (routines_avx2.h). Built without
// -mavx2: this is what decides whether the AVX2 kernels may run at all.
#include "shading/routines_avx2.h"

namespace plexo {

namespace {

// __builtin_cpu_supports also checks that the system saves the 256-bit registers.
simd_level best_level() {
    __builtin_cpu_init();  // this may run before the constructors that would do it
    return __builtin_cpu_supports("avx2") ? simd_level::avx2 : simd_level::sse2;
}

simd_level current = best_level();

}  // namespace

simd_level fast_simd() { return current; }

void set_fast_simd(simd_level level) {
    const simd_level best = best_level();
    current = level == simd_level::avx2 ? best : simd_level::sse2;
}

}  // namespace plexo
