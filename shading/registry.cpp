// registry.cpp
// The shader table, the built-in registrations and the external routine library
// "shader.dll" (an ELF shared object under that file name, loaded with dlopen).
#include "shading/registry.h"

#include <dlfcn.h>
#include <filesystem>
#include "core/paths.h"
#include "shading/routines.h"

namespace plexo {

namespace {

std::vector<shader_entry> table;
bool fast = true;             // the forms the next registration takes
bool registered_fast = true;  // the forms the last one took: the fallback routines'

std::string lower_ascii(const std::string& s) {
    std::string r = s;
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
}

}  // namespace

void register_shader(const std::string& name, span_routine routine) {
    table.push_back(shader_entry{lower_ascii(name), routine.proc, routine.batch});
}

int32_t find_shader(const std::string& name) {
    const std::string key = lower_ascii(name);
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].name == key) return static_cast<int32_t>(i);
    return 0;
}

int32_t shader_count() { return static_cast<int32_t>(table.size()); }
const shader_entry& shader_at(int32_t index) { return table.at(static_cast<size_t>(index)); }
void shader_table_clear() { table.clear(); }

void register_builtin_shaders() {
    registered_fast = fast;
    for (const builtin_routine& row : builtin_routines) register_shader(row.name, builtin_form(row, fast));
}

void load_shader_library(const std::vector<std::string>* names) {
    if (!path_exists("shader.dll")) return;
    // An absolute name: dlopen searches the library path for a bare name, and takes a
    // relative one that matches an object it already holds for that object, even when
    // the working directory has changed since.
    std::error_code ec;
    const std::string path = std::filesystem::absolute(resolve_path("shader.dll"), ec).string();
    if (ec) return;
    // A file that is not a loadable library counts as no library: nothing is registered.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library || !names) return;
    for (const std::string& name : *names) {
        void* sym = dlsym(library, name.c_str());
        register_shader(name, reinterpret_cast<plexo_shader_proc>(sym));  // no batch form
    }
}

span_routine shader_font_routine() { return builtin_form(builtin("shaderfont"), registered_fast); }
span_routine shader_2d_routine() { return builtin_form(builtin("shader2d"), registered_fast); }
span_routine shader_2dwindow_routine() { return builtin_form(builtin("shader2dwindow"), registered_fast); }
span_routine shader_prewindow_routine() { return builtin_form(builtin("shaderprewindow"), registered_fast); }

int32_t getshader(const std::string& name) { return find_shader(name); }

void use_fast_routines(bool on) { fast = on; }
bool fast_routines_in_use() { return fast; }

}  // namespace plexo
