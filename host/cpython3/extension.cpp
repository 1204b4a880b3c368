// extension.cpp
// plexo.abi3.so: the module for `import plexo` in any CPython 3.8 or later. Importing it
// starts the engine (there is no program around it); the engine stops when the interpreter
// ends. The working directory is left alone: relative names resolve against the process's
// own, as with every Python library.
#include <cstdio>
#include <cstdlib>

#include "host/cpython3/binding.h"
#include "host/module.h"
#include "host/start_up.h"

namespace {

bool started = false;

void stop_engine() { plexo::modules_stop(); }
void flush_at_close() { plexo::cpython3::flush_streams(); }

// True for 3.8 and later. The stable ABI loads into older interpreters too; refuse them
// with an ImportError of their own instead of failing later in a missing function.
bool version_supported() {
    int major = 0, minor = 0;
    return std::sscanf(Py_GetVersion(), "%d.%d", &major, &minor) == 2 &&
           (major > 3 || (major == 3 && minor >= 8));
}

}  // namespace

extern "C" __attribute__((visibility("default"))) PyObject* PyInit_plexo() {
    if (!version_supported()) {
        PyErr_SetString(PyExc_ImportError, "plexo needs Python 3.8 or later");
        return nullptr;
    }
    if (!started) {
        started = true;
        plexo::modules_start();
        plexo::script_module& module = plexo::the_script_module();
        module.name = "plexo";
        module.methods.clear();
        for (const auto& entry : plexo::module_initializers()) entry.second(module);
        Py_AtExit(stop_engine);           // after the interpreter has ended
        std::at_quick_exit(flush_at_close);  // a closed window ends the process at once
    }
    return plexo::cpython3::module_definition("plexo", plexo::the_script_module().methods);
}
