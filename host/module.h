// module.h
// The initialiser registry and the script module object: module start-up code registers
// initialisers before the interpreter exists; create_script_module loads and starts the
// interpreter, runs them in registration order on the module and registers the module.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/interpreter.h"
#include "host/method.h"

namespace plexo {

// The module `plexo`: its name and the method table the initialisers fill. Exactly one per
// process; the interpreter keeps pointers into the table, so it lives until the process ends.
struct script_module {
    std::string name;
    std::vector<method_def> methods;

    void add_method(const method_def& m) { methods.push_back(m); }
};

using module_initializer = void (*)(script_module& module);

// Appends (key, initialiser); keys are labels only and are never looked up.
void register_initializer(const std::string& key, module_initializer initializer);
const std::vector<std::pair<std::string, module_initializer>>& module_initializers();

script_module& the_script_module();

// Loads the interpreter with `load`, starts it with `program` (the executable's full path)
// and `arguments` (the command line after it), runs the initialisers on the_script_module()
// (whose name main sets) and registers it with the interpreter. On a fatal load failure the
// result holds no host and `failure` the report. Any other error in these steps is dropped:
// the launch goes ahead.
struct script_host_start {
    std::unique_ptr<interpreter_host> host;
    std::string failure;
};
script_host_start create_script_module(interpreter_loader load, const std::string& program,
                                       const std::vector<std::string>& arguments);

}  // namespace plexo
