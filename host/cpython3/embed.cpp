// embed.cpp
// plexo3's interpreter: CPython 3, linked, started from a configuration (the program name,
// sys.argv as given, no option parsing), with the module `plexo` as a built-in module. The
// script is launched as python3 launches one: the file read as bytes, compiled under its
// absolute name (source encoding by the usual rules, UTF-8 by default) and run in __main__
// with __file__ set and its folder first on sys.path. The interpreter is never finalised.
//
// This file drives the interpreter itself and uses the full C API; the binding that the
// module's methods run through (call_handler.cpp, conversions.cpp) keeps to the stable ABI.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/cpython3/binding.h"  // after the full API's Python.h: its own stays out
#include "host/cpython3/embed.h"
#include "host/interpreter.h"
#include "host/module.h"

namespace plexo::cpython3 {

namespace {

const std::vector<method_def>* registered = nullptr;

PyObject* init_builtin() {
    if (!registered) {
        PyErr_SetString(PyExc_ImportError, "plexo: the module was not registered");
        return nullptr;
    }
    return module_definition("plexo", *registered);
}

void flush_at_close() { flush_streams(); }

std::string utf8_of(PyObject* o) {
    std::string out;
    PyObject* s = o ? PyObject_Str(o) : nullptr;
    PyObject* b = s ? PyUnicode_AsEncodedString(s, "utf-8", "backslashreplace") : nullptr;
    if (b) out.assign(PyBytes_AsString(b), static_cast<size_t>(PyBytes_Size(b)));
    Py_XDECREF(b);
    Py_XDECREF(s);
    PyErr_Clear();
    return out;
}

void flush_python_streams() {
    for (const char* stream : {"stdout", "stderr"}) {
        PyObject* f = PySys_GetObject(stream);  // borrowed
        PyObject* r = f ? PyObject_CallMethod(f, "flush", nullptr) : nullptr;
        Py_XDECREF(r);
        PyErr_Clear();
    }
}

// After a run that raised: SystemExit ends the process through the interpreter's own
// handling; anything else prints its traceback and is reported.
std::optional<script_failure> finish(bool ok) {
    std::optional<script_failure> failure;
    if (!ok) {
        if (!PyErr_Occurred()) {
            failure = script_failure{"RuntimeError", "the script could not be run"};
        } else if (PyErr_ExceptionMatches(PyExc_SystemExit)) {
            PyErr_Print();  // ends the process with the script's status
        } else {
            PyObject *type = nullptr, *value = nullptr, *traceback = nullptr;
            PyErr_Fetch(&type, &value, &traceback);
            PyErr_NormalizeException(&type, &value, &traceback);
            PyObject* name = type ? PyObject_GetAttrString(type, "__name__") : nullptr;
            failure = script_failure{name ? utf8_of(name) : std::string("?"), utf8_of(value)};
            Py_XDECREF(name);
            PyErr_Restore(type, value, traceback);
            PyErr_Print();
        }
    }
    flush_python_streams();
    PyErr_Clear();
    return failure;
}

PyObject* main_globals() {
    PyObject* main_module = PyImport_AddModule("__main__");  // borrowed
    return main_module ? PyModule_GetDict(main_module) : nullptr;  // borrowed
}

// builtins.compile(source, filename, "exec"): the interpreter's own rules for the source
// encoding, null bytes and syntax errors.
PyObject* compile_source(const std::string& source, PyObject* filename) {
    PyObject* builtins = PyEval_GetBuiltins();  // borrowed
    PyObject* compile = builtins ? PyDict_GetItemString(builtins, "compile") : nullptr;
    if (!compile) return nullptr;
    return PyObject_CallFunction(compile, "y#Os", source.data(),
                                 static_cast<Py_ssize_t>(source.size()), filename, "exec");
}

// The whole file as bytes; false with errno set.
bool read_file(const std::string& path, std::string& out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char buf[65536];
    size_t n = 0;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    const bool ok = !std::ferror(f);
    const int error = errno;
    std::fclose(f);
    errno = error;
    return ok;
}

class cpython3_host final : public interpreter_host {
public:
    void start(const std::string& program, const std::vector<std::string>& arguments) override {
        PyImport_AppendInittab(the_script_module().name.c_str(), init_builtin);
        PyConfig config;
        PyConfig_InitPythonConfig(&config);
        config.parse_argv = 0;  // the command line belongs to the script
        PyConfig_SetBytesString(&config, &config.program_name, program.c_str());
        std::vector<std::string> argv_text{program};
        argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& a : argv_text) argv.push_back(a.data());
        PyConfig_SetBytesArgv(&config, static_cast<Py_ssize_t>(argv.size()), argv.data());
        const PyStatus status = Py_InitializeFromConfig(&config);
        PyConfig_Clear(&config);
        if (PyStatus_Exception(status)) Py_ExitStatusException(status);
        std::at_quick_exit(flush_at_close);  // a closed window ends the process at once
    }

    bool register_module(const std::string&, const std::vector<method_def>& methods) override {
        registered = &methods;
        return true;
    }

    std::optional<script_failure> run_main(const std::string& statement) override {
        PyObject* globals = main_globals();
        PyObject* result = globals ? PyRun_String(statement.c_str(), Py_file_input, globals, globals) : nullptr;
        Py_XDECREF(result);
        return finish(result != nullptr);
    }

    std::optional<script_failure> run_script(const std::string& path) override {
        PyObject* globals = main_globals();
        if (!globals) return finish(false);
        std::error_code ec;
        const std::filesystem::path absolute = std::filesystem::absolute(path, ec);
        const std::string name = ec ? path : absolute.string();

        std::string source;
        if (!read_file(path, source)) {
            PyErr_SetFromErrnoWithFilename(PyExc_OSError, path.c_str());  // FileNotFoundError, ...
            return finish(false);
        }

        PyObject* filename = PyUnicode_DecodeFSDefault(name.c_str());
        PyObject* code = filename ? compile_source(source, filename) : nullptr;
        bool ok = code && PyDict_SetItemString(globals, "__file__", filename) == 0;
        PyObject* folder = ok ? PyUnicode_DecodeFSDefault(absolute.parent_path().c_str()) : nullptr;
        PyObject* sys_path = PySys_GetObject("path");  // borrowed
        ok = folder && sys_path && PyList_Insert(sys_path, 0, folder) == 0;
        PyObject* result = ok ? PyEval_EvalCode(code, globals, globals) : nullptr;
        Py_XDECREF(result);
        Py_XDECREF(folder);
        Py_XDECREF(code);
        Py_XDECREF(filename);
        return finish(result != nullptr);
    }
};

}  // namespace

interpreter_load load_cpython3() {
    interpreter_load result;
    result.host = std::make_unique<cpython3_host>();
    return result;
}

}  // namespace plexo::cpython3
