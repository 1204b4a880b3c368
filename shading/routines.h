// routines.h
// The fourteen built-in span routines as one table, in their registration order: each
// row has the plain reference form (routines_ref.cpp), the fast form (routines_sse2.cpp on
// the SSE2 baseline, whose unit paths use the AVX2 kernels of routines_avx2.cpp where the
// processor has AVX2, chosen once per draw), the fast form's batch form and, for the
// routines whose unit paths read only u and v (the keyed 2D routines and "shaderfont"), its
// rect form (span_rect, core/raster.h: an axis-aligned quad's rows, checked once per quad).
// Every fast form hands the spans it
// cannot prove identical (overlapping buffers, negative strides) to its reference form.
// Rows without a fast form of their own (the three empty routines) repeat the reference
// form there and have no batch or rect form.
#pragma once

#include <cstdint>
#include <iterator>
#include <string_view>
#include "core/raster.h"
#include "plexo_span.h"

namespace plexo {

// The reference forms.
namespace ref {
void normal(const plexo_span*, plexo_context*);
void laut(const plexo_span*, plexo_context*);
void rumput(const plexo_span*, plexo_context*);
void font(const plexo_span*, plexo_context*);
void prewindow(const plexo_span*, plexo_context*);
void window2d(const plexo_span*, plexo_context*);
void mul2d(const plexo_span*, plexo_context*);
void copy2d(const plexo_span*, plexo_context*);
void mulover2d(const plexo_span*, plexo_context*);
void kristal(const plexo_span*, plexo_context*);
void flat(const plexo_span*, plexo_context*);
void empty(const plexo_span*, plexo_context*);
}  // namespace ref

// The fast forms (one span) and their batch forms (a whole draw's spans).
namespace sse2 {
void normal(const plexo_span*, plexo_context*);
void laut(const plexo_span*, plexo_context*);
void rumput(const plexo_span*, plexo_context*);
void font(const plexo_span*, plexo_context*);
void prewindow(const plexo_span*, plexo_context*);
void window2d(const plexo_span*, plexo_context*);
void mul2d(const plexo_span*, plexo_context*);
void copy2d(const plexo_span*, plexo_context*);
void mulover2d(const plexo_span*, plexo_context*);
void kristal(const plexo_span*, plexo_context*);
void flat(const plexo_span*, plexo_context*);
void normal_batch(const plexo_span*, int32_t, plexo_context*);
void laut_batch(const plexo_span*, int32_t, plexo_context*);
void rumput_batch(const plexo_span*, int32_t, plexo_context*);
void font_batch(const plexo_span*, int32_t, plexo_context*);
void prewindow_batch(const plexo_span*, int32_t, plexo_context*);
void window2d_batch(const plexo_span*, int32_t, plexo_context*);
void mul2d_batch(const plexo_span*, int32_t, plexo_context*);
void copy2d_batch(const plexo_span*, int32_t, plexo_context*);
void mulover2d_batch(const plexo_span*, int32_t, plexo_context*);
void kristal_batch(const plexo_span*, int32_t, plexo_context*);
void flat_batch(const plexo_span*, int32_t, plexo_context*);
int32_t font_rect(const span_rect*, int32_t, plexo_context*);
int32_t window2d_rect(const span_rect*, int32_t, plexo_context*);
int32_t mul2d_rect(const span_rect*, int32_t, plexo_context*);
int32_t copy2d_rect(const span_rect*, int32_t, plexo_context*);
int32_t mulover2d_rect(const span_rect*, int32_t, plexo_context*);
}  // namespace sse2

struct builtin_routine {
    int32_t index;                // the registry index scripts pass as `sh`
    const char* name;             // the registered name
    plexo_shader_proc reference;  // plain form
    plexo_shader_proc fast;       // fast form (the reference form where there is none)
    span_batch_proc batch;        // batch form of the fast form; null where there is none
    span_rect_proc rect;          // rect form of the batch form; null where there is none
};

inline constexpr builtin_routine builtin_routines[] = {
    {0, "shadernormal", ref::normal, sse2::normal, sse2::normal_batch, nullptr},
    {1, "shaderlaut", ref::laut, sse2::laut, sse2::laut_batch, nullptr},
    {2, "shaderrumput", ref::rumput, sse2::rumput, sse2::rumput_batch, nullptr},
    {3, "shaderreflect", ref::empty, ref::empty, nullptr, nullptr},
    {4, "shaderfog", ref::empty, ref::empty, nullptr, nullptr},
    {5, "shaderfont", ref::font, sse2::font, sse2::font_batch, sse2::font_rect},
    {6, "shaderprewindow", ref::prewindow, sse2::prewindow, sse2::prewindow_batch, nullptr},
    {7, "shader2dwindow", ref::window2d, sse2::window2d, sse2::window2d_batch, sse2::window2d_rect},
    {8, "shader2dmul", ref::mul2d, sse2::mul2d, sse2::mul2d_batch, sse2::mul2d_rect},
    {9, "shader2d", ref::copy2d, sse2::copy2d, sse2::copy2d_batch, sse2::copy2d_rect},
    {10, "shader2dmulover", ref::mulover2d, sse2::mulover2d, sse2::mulover2d_batch, sse2::mulover2d_rect},
    {11, "shaderhutan", ref::empty, ref::empty, nullptr, nullptr},
    {12, "shaderkristal", ref::kristal, sse2::kristal, sse2::kristal_batch, nullptr},
    {13, "shaderflat", ref::flat, sse2::flat, sse2::flat_batch, nullptr},
};

constexpr int32_t builtin_count = static_cast<int32_t>(std::size(builtin_routines));

constexpr bool indices_are_positions() {
    for (int32_t i = 0; i < builtin_count; ++i)
        if (builtin_routines[i].index != i) return false;
    return true;
}
static_assert(indices_are_positions(), "a row's index is its place in the table");

// The row of the built-in routine called `name`; a name not in the table does not compile.
consteval const builtin_routine& builtin(std::string_view name) {
    for (const builtin_routine& row : builtin_routines)
        if (name == row.name) return row;
    throw "no built-in routine of that name";
}

// What a registration of `row` hands the rasteriser: the fast form with its batch and rect
// forms, or the reference form alone.
constexpr span_routine builtin_form(const builtin_routine& row, bool fast) {
    return fast ? span_routine{row.fast, row.batch, row.rect} : span_routine{row.reference};
}

}  // namespace plexo
