// registry.h
// The shader table: names (lower-cased) and span routines; an entry's position is the
// index scripts pass as `sh`. Built-ins first, then routines from "shader.dll".
#pragma once

#include <cstdint>
#include <string>
#include <vector>
#include "plexo_span.h"

namespace plexo {

struct shader_entry {
    std::string name;               // lower-cased (ASCII A-Z only)
    plexo_shader_proc proc = nullptr;  // null: a library name the library does not export
};

void register_shader(const std::string& name, plexo_shader_proc proc);
int32_t find_shader(const std::string& name);  // first exact match after lower-casing; 0 when none
int32_t shader_count();
const shader_entry& shader_at(int32_t index);  // index must be 0..shader_count()-1
void shader_table_clear();

// Appends the fourteen built-ins in their designed order (fast or reference forms, as chosen).
void register_builtin_shaders();
// When "shader.dll" exists in the working directory: loads it (once per call, kept loaded)
// and registers every name of `names` with the routine it exports under that exact name,
// or with none. names == nullptr (exshaders omitted or not a list) registers nothing.
void load_shader_library(const std::vector<std::string>* names);

// The built-in font routine (what every fnt_init gives its slot) and "shader2d".
plexo_shader_proc shader_font_proc();
plexo_shader_proc shader_2d_proc();
plexo_shader_proc shader_2dwindow_proc();
plexo_shader_proc shader_prewindow_proc();

// Script method getshader: find_shader of the text.
int32_t getshader(const std::string& name);

// Chooses the fast (default) or the plain reference forms of the built-in routines for
// every later register_builtin_shaders; tests and benchmarks call it.
void use_fast_routines(bool fast);
bool fast_routines_in_use();

}  // namespace plexo
