// loader.cpp
// Opens CPython 2.7's shared library and resolves every entry point by name.
//
// The library goes into the global scope (RTLD_GLOBAL): the interpreter's own extension
// modules (lib-dynload: bz2, _ctypes, _ssl, ...) are not linked against it and find its
// symbols only there.
#include <dlfcn.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "host/cpython/api.h"
#include "host/cpython/host.h"
#include "host/interpreter.h"

namespace plexo {

const std::vector<std::string> default_interpreter_libraries = {"libpython2.7.so.1.0",
                                                                "libpython2.7.so"};

namespace cpython {

python_api py;

namespace {

// The "%d" of the reports is errno as the loader leaves it: dlopen and dlsym have no error
// number of their own (glibc usually leaves 0); the loader's message on the next line says why.
const char* const fatal_line = "Python could not be properly initialized. We must quit.\n";

std::string printf_text(const char* format, int code, const std::string& name) {
    char buf[1024];
    std::snprintf(buf, sizeof buf, format, code, name.c_str());
    return buf;
}

std::string loader_message() {
    const char* m = dlerror();
    return std::string(m ? m : "(no message from the loader)") + "\n";
}

// Resolves one name; on failure fills `failure` and returns null.
void* resolve(void* lib, const char* name, std::string& failure) {
    dlerror();
    errno = 0;
    void* p = dlsym(lib, name);
    if (!p) {
        int code = errno;
        failure = printf_text("Error %d: could not map symbol \"%s\"\n", code, name) +
                  loader_message() + fatal_line;
    }
    return p;
}

}  // namespace
}  // namespace cpython

interpreter_load load_cpython2(const std::vector<std::string>& names) {
    using namespace cpython;
    interpreter_load result;

    void* lib = nullptr;
    int first_code = 0;
    std::string messages;
    for (size_t i = 0; i < names.size() && !lib; ++i) {
        errno = 0;
        lib = dlopen(names[i].c_str(), RTLD_NOW | RTLD_GLOBAL);
        if (!lib) {
            if (i == 0) first_code = errno;
            messages += loader_message();
        }
    }
    if (!lib) {
        // Like the designed report, the message names the first library; the loader's own
        // messages follow, one line per library tried.
        result.failure = printf_text("Error %d: Could not open Dll \"%s\"\n", first_code,
                                     names.empty() ? std::string() : names[0]) +
                         messages + fatal_line;
        return result;
    }

    python_api api;
    std::string failure;
#define PLEXO_RESOLVE_FUNCTION(name, res, params)                                          \
    if (!(api.name = reinterpret_cast<res(*) params>(resolve(lib, #name, failure)))) { \
        dlclose(lib);                                                                    \
        result.failure = failure;                                                        \
        return result;                                                                   \
    }
#define PLEXO_RESOLVE_DATA(name, type)                                    \
    if (!(api.name = static_cast<type*>(resolve(lib, #name, failure)))) { \
        dlclose(lib);                                                     \
        result.failure = failure;                                         \
        return result;                                                    \
    }
    PLEXO_CPYTHON_FUNCTIONS(PLEXO_RESOLVE_FUNCTION)
    PLEXO_CPYTHON_DATA(PLEXO_RESOLVE_DATA)
#undef PLEXO_RESOLVE_FUNCTION
#undef PLEXO_RESOLVE_DATA

    // The library stays loaded for the rest of the process: the interpreter is never finalised.
    py = api;
    result.host = make_cpython_host();
    return result;
}

}  // namespace plexo
