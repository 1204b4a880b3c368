// routines.h
// The fourteen built-in span routines, in their registration order, as sets: the plain
// reference forms (routines_ref.cpp) and the fast forms (routines_sse2.cpp, SSE2 only: on the
// benchmark machine an AVX2 compare-and-select loop is only about 1.2 times the SSE2 one).
// Every fast form hands the spans it cannot prove identical (overlapping buffers,
// negative strides) to its reference form.
#pragma once

#include <cstdint>
#include "plexo_span.h"

namespace plexo {

enum builtin_shader : int {
    shader_normal = 0,
    shader_laut = 1,
    shader_rumput = 2,
    shader_reflect = 3,
    shader_fog = 4,
    shader_font = 5,
    shader_prewindow = 6,
    shader_2dwindow = 7,
    shader_2dmul = 8,
    shader_2d = 9,
    shader_2dmulover = 10,
    shader_hutan = 11,
    shader_kristal = 12,
    shader_flat = 13,
    builtin_shader_count = 14
};

extern const char* const builtin_shader_names[builtin_shader_count];

struct routine_set {
    plexo_shader_proc proc[builtin_shader_count];
};

const routine_set& reference_routines();
const routine_set& fast_routines();

// A draw's spans in drawing order, with the effects of calling the routine once per span.
// The fast forms have such a batch form: they look at the draw's buffers and vary slots
// once instead of once per span. None of them reads vary slot 16, which the caller of a
// batch sets to the last span's 1 / count.
using span_batch_proc = void (*)(const plexo_span* spans, int32_t count, plexo_context* ctx);
// The batch form of a fast built-in routine; null for every other routine.
span_batch_proc fast_batch_of(plexo_shader_proc proc);

}  // namespace plexo
