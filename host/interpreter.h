// interpreter.h
// The small interface through which the program drives an embedded interpreter. Everything
// that depends on an interpreter's ABI (entry points, object conversions, the handler frame
// of the methods) lives behind it: host/cpython/ for CPython 2.7, host/cpython3/ for 3.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/method.h"

namespace plexo {

// How a script ended that raised an error other than SystemExit: the error's class name and
// its message (str() of the value). The traceback has been printed already.
struct script_failure {
    std::string type_name;
    std::string message;
};

class interpreter_host {
public:
    virtual ~interpreter_host() = default;
    // Program name, interpreter flags off, initialisation, sys.argv = program + arguments.
    virtual void start(const std::string& program, const std::vector<std::string>& arguments) = 0;
    // Registers module `name` (no documentation) with one entry per method. The methods are
    // kept by reference and must outlive the interpreter. False when the interpreter refused.
    virtual bool register_module(const std::string& name, const std::vector<method_def>& methods) = 0;
    // Runs `statement` as file input in __main__ and flushes the interpreter's output.
    // A SystemExit ends the process through the interpreter's own handling.
    virtual std::optional<script_failure> run_main(const std::string& statement) = 0;
    // Runs the script file `path` (relative to the working directory) in __main__ with
    // __file__ set and the script's folder first on sys.path, as the interpreter's own
    // command line would: Python 2 by execfile, Python 3 by compiling the file's bytes
    // under the script's absolute name.
    virtual std::optional<script_failure> run_script(const std::string& path) = 0;
};

// The interpreter libraries tried in order.
extern const std::vector<std::string> default_interpreter_libraries;

struct interpreter_load {
    std::unique_ptr<interpreter_host> host;  // null on failure
    std::string failure;                     // the report for standard error, lines ending in '\n'
};

// Opens the first library of `names` that loads and resolves every entry point by name.
interpreter_load load_cpython2(const std::vector<std::string>& names);

// How a program gets its interpreter: load_cpython2 over the default libraries for plexo,
// the linked CPython 3 for plexo3.
using interpreter_loader = interpreter_load (*)();

}  // namespace plexo
