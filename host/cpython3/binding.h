// binding.h
// The CPython 3 binding of the module `plexo`: the same method table and method bodies as
// the CPython 2.7 one (host/method.h), served through the stable ABI. Two ways in use it:
// the extension module plexo.abi3.so (extension.cpp) and the program plexo3 (embed.cpp).
#pragma once

#include <vector>

#include "host/cpython3/python.h"
#include "host/method.h"

namespace plexo::cpython3 {

// What the module's PyInit function returns: the definition of module `name` (no
// documentation: __doc__ is None) with one function per row, for multi-phase
// initialisation. The first module made from it is the only one: a second import after
// removing it from sys.modules, and importlib.reload, raise ImportError. The rows must live
// as long as the process.
PyObject* module_definition(const char* name, const std::vector<method_def>& methods);

// Writes out sys.stdout and sys.stderr, taking the interpreter lock first when this thread
// released it around engine work (a window closed during the message pump ends the process
// from there).
void flush_streams();

}  // namespace plexo::cpython3
