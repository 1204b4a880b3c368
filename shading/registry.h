// registry.h
// The shader table: names (lower-cased) and span routines; an entry's position is the
// index scripts pass as `sh`. Built-ins first, then routines from "shader.dll".
#pragma once

#include <cstdint>
#include <string>
#include <vector>
#include "core/raster.h"

namespace plexo {

struct shader_entry {
    std::string name;                  // lower-cased (ASCII A-Z only)
    plexo_shader_proc proc = nullptr;  // null: a library name the library does not export
    span_batch_proc batch = nullptr;   // the batch form of a built-in fast form, else null
    span_rect_proc rect = nullptr;     // its rect form, where it has one, else null
    span_routine routine() const { return {proc, batch, rect}; }  // what a draw hands the rasteriser
};

void register_shader(const std::string& name, span_routine routine);
int32_t find_shader(const std::string& name);  // first exact match after lower-casing; 0 when none
int32_t shader_count();
const shader_entry& shader_at(int32_t index);  // index must be 0..shader_count()-1
void shader_table_clear();

// Appends the fourteen built-ins in their designed order (fast or reference forms, as chosen
// by use_fast_routines); the fallback routines below take the same forms from then on.
void register_builtin_shaders();
// When "shader.dll" exists in the working directory: loads it (once per call, kept loaded)
// and registers every name of `names` with the routine it exports under that exact name,
// or with none. names == nullptr (exshaders omitted or not a list) registers nothing.
void load_shader_library(const std::vector<std::string>* names);

// The built-in routines the engine falls back on: "shaderfont" (what every fnt_init gives
// its slot), "shader2d", "shader2dwindow" and "shaderprewindow", in the forms the last
// register_builtin_shaders chose (the fast forms before any registration).
span_routine shader_font_routine();
span_routine shader_2d_routine();
span_routine shader_2dwindow_routine();
span_routine shader_prewindow_routine();

// Script method getshader: find_shader of the text.
int32_t getshader(const std::string& name);

// Chooses the fast (default) or the plain reference forms of the built-in routines for
// every later register_builtin_shaders; tests and benchmarks call it.
void use_fast_routines(bool fast);
bool fast_routines_in_use();

}  // namespace plexo
