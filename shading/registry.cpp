// registry.cpp
// The shader table, the built-in registrations and the external routine library
// "shader.dll" (an ELF shared object under that file name, loaded with dlopen).
#include "shading/registry.h"

#include <algorithm>

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <sys/stat.h>

#include <filesystem>

#include "core/hints.h"
#include "core/paths.h"
#include "shading/routines.h"

namespace plexo {

namespace {

std::vector<shader_entry> table;
bool fast = true;             // the forms the next registration takes
bool registered_fast = true;  // the forms the last one took: the fallback routines'

// The index of the first entry named `name` after lower-casing; -1 when there is none.
int32_t find_entry(const std::string& name) {
    const std::string key = ascii_lower(name);
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].name == key) return static_cast<int32_t>(i);
    return -1;
}

// The routine `library` itself exports under `name`, or none. dlsym alone would also give
// the library's data and whatever its dependencies (the C library) export; a span routine is
// only a function symbol defined in the library's own object (the loader's symbol entry says
// which). A name with a zero byte names no symbol: the C interface would read it cut short.
plexo_shader_proc exported_routine(void* library, const std::string& name) {
    if (name.find('\0') != std::string::npos) return nullptr;
    void* sym = dlsym(library, name.c_str());
    if (!sym) return nullptr;
    link_map* own = nullptr;
    link_map* holder = nullptr;
    Dl_info info{};
    void* entry_address = nullptr;  // an ElfW(Sym) of the loader's tables
    if (dlinfo(library, RTLD_DI_LINKMAP, &own) != 0 ||
        !dladdr1(sym, &info, reinterpret_cast<void**>(&holder), RTLD_DL_LINKMAP) || holder != own ||
        !dladdr1(sym, &info, &entry_address, RTLD_DL_SYMENT) || !entry_address || info.dli_saddr != sym)
        return nullptr;
    const unsigned type = ELF64_ST_TYPE(static_cast<const ElfW(Sym)*>(entry_address)->st_info);
    if (type != STT_FUNC && type != STT_GNU_IFUNC) return nullptr;
    return reinterpret_cast<plexo_shader_proc>(sym);
}

}  // namespace

void register_shader(const std::string& name, span_routine routine) {
    table.push_back(shader_entry{ascii_lower(name), routine.proc, routine.batch, routine.rect});
}

int32_t find_shader(const std::string& name) { return std::max(find_entry(name), 0); }

int32_t shader_count() { return static_cast<int32_t>(table.size()); }
const shader_entry& shader_at(int32_t index) { return table.at(static_cast<size_t>(index)); }
void shader_table_clear() { table.clear(); }

void register_builtin_shaders() {
    registered_fast = fast;
    for (const builtin_routine& row : builtin_routines) register_shader(row.name, builtin_form(row, fast));
}

void load_shader_library(const std::vector<std::string>* names) {
    // Only a regular file is handed to the loader: opening a named pipe would wait for a
    // writer, and a device or a folder is no library.
    const std::string found = resolve_path("shader.dll");
    struct stat st {};
    if (::stat(found.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
    // An absolute name: dlopen searches the library path for a bare name, and takes a
    // relative one that matches an object it already holds for that object, even when
    // the working directory has changed since.
    std::error_code ec;
    const std::string path = std::filesystem::absolute(found, ec).string();
    if (ec) return;
    // A file that is not a loadable library counts as no library: nothing is registered.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library || !names) return;
    for (const std::string& name : *names)
        register_shader(name, span_routine{exported_routine(library, name), nullptr});  // no batch form
}

span_routine shader_font_routine() { return builtin_form(builtin("shaderfont"), registered_fast); }
span_routine shader_2d_routine() { return builtin_form(builtin("shader2d"), registered_fast); }
span_routine shader_2dwindow_routine() { return builtin_form(builtin("shader2dwindow"), registered_fast); }
span_routine shader_prewindow_routine() { return builtin_form(builtin("shaderprewindow"), registered_fast); }

int32_t getshader(const std::string& name) {
    const int32_t index = find_entry(name);
    if (index >= 0) return index;
    if (table.empty())
        hint_once("no routines", "getshader: no routine is registered before init_plexo; " + hint_name(name) +
                                     " and every other name give 0 until then");
    else
        hint_once("unknown routine " + ascii_lower(name),
                  "getshader: no routine is named " + hint_name(name) + "; 0 (\"" + table[0].name + "\") is returned");
    return 0;
}

void use_fast_routines(bool on) { fast = on; }
bool fast_routines_in_use() { return fast; }

}  // namespace plexo
