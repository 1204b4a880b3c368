// host.cpp
// Starting CPython 2.7, registering the module and running the launch statement.
// No thread support is initialised and the interpreter is never finalised.
#include "host/cpython/host.h"

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "host/cpython/api.h"
#include "host/launch.h"

namespace plexo::cpython {

namespace {

// The interpreter keeps the program name and argv pointers for the rest of the process.
std::string program_name;
std::vector<std::string> argv_text;
std::vector<char*> argv_pointers;
std::deque<std::string> module_names;  // the interpreter keeps their pointers as well

std::string class_name(PyObject* type) {
    std::string name;
    bool named = false;
    if (type) {
        py_ref n(py.PyObject_GetAttrString(type, "__name__"));
        named = n && object_text(n.get(), name);
    }
    py.PyErr_Clear();
    return named ? name : std::string(1, '?');
}

std::string value_text(PyObject* value) {
    std::string text;
    if (value && !object_text(value, text)) text = "<unprintable value>";
    py.PyErr_Clear();
    return text;
}

class cpython_host final : public interpreter_host {
public:
    void start(const std::string& program, const std::vector<std::string>& arguments) override {
        for (int* flag : {py.Py_DebugFlag, py.Py_VerboseFlag, py.Py_InteractiveFlag,
                          py.Py_OptimizeFlag, py.Py_NoSiteFlag, py.Py_UseClassExceptionsFlag,
                          py.Py_FrozenFlag, py.Py_TabcheckFlag, py.Py_UnicodeFlag,
                          py.Py_IgnoreEnvironmentFlag, py.Py_DivisionWarningFlag})
            *flag = 0;
        program_name = program;
        py.Py_SetProgramName(program_name.data());
        py.Py_Initialize();

        argv_text.clear();
        argv_text.push_back(program);
        argv_text.insert(argv_text.end(), arguments.begin(), arguments.end());
        argv_pointers.clear();
        for (std::string& a : argv_text) argv_pointers.push_back(a.data());
        argv_pointers.push_back(nullptr);
        py.PySys_SetArgv(static_cast<int>(argv_text.size()), argv_pointers.data());
    }

    bool register_module(const std::string& name, const std::vector<method_def>& methods) override {
        PyMethodDef* table = make_method_table(methods);
        if (!table) return false;
        module_names.push_back(name);
        PyObject* module = py.Py_InitModule4_64(module_names.back().c_str(), table, nullptr,
                                                nullptr, PYTHON_API_VERSION);
        if (!module) {
            py.PyErr_Clear();
            return false;
        }
        return true;
    }

    std::optional<script_failure> run_main(const std::string& statement) override {
        std::optional<script_failure> failure;
        PyObject* main_module = py.PyImport_AddModule("__main__");  // borrowed
        PyObject* globals = main_module ? py.PyModule_GetDict(main_module) : nullptr;  // borrowed
        py_ref result;
        if (globals) result.reset(py.PyRun_String(statement.c_str(), Py_file_input, globals, globals));
        if (!result) {
            if (!py.PyErr_Occurred()) {
                failure = script_failure{"RuntimeError", "the script could not be run"};
            } else if (py.PyErr_ExceptionMatches(*py.PyExc_SystemExit)) {
                py.PyErr_Print();  // ends the process with the script's status
            } else {
                PyObject *type = nullptr, *value = nullptr, *traceback = nullptr;
                py.PyErr_Fetch(&type, &value, &traceback);
                py.PyErr_NormalizeException(&type, &value, &traceback);
                failure = script_failure{class_name(type), value_text(value)};
                py.PyErr_Restore(type, value, traceback);
                py.PyErr_Print();
            }
        }
        py.Py_FlushLine();
        py.PyErr_Clear();
        return failure;
    }

    std::optional<script_failure> run_script(const std::string& path) override {
        // As python2 does for a script: __file__ as the name given, and the script's
        // folder (absolute here, so a script that changes directory still finds its
        // modules) in place of sys.path[0], which PySys_SetArgv made the program's folder.
        PyObject* main_module = py.PyImport_AddModule("__main__");  // borrowed
        PyObject* globals = main_module ? py.PyModule_GetDict(main_module) : nullptr;
        py_ref file(py.PyString_FromString(path.c_str()));
        if (globals && file) py.PyDict_SetItemString(globals, "__file__", file.get());
        std::error_code ec;
        const std::string folder = std::filesystem::absolute(path, ec).parent_path().string();
        PyObject* sys_path = py.PySys_GetObject("path");  // borrowed
        if (!ec && sys_path && py.PyObject_IsInstance(sys_path, py.list_type()) == 1) {
            PyObject* entry = py.PyString_FromString(folder.c_str());
            if (entry && py.PyList_Size(sys_path) > 0)
                py.PyList_SetItem(sys_path, 0, entry);  // takes the reference
            else if (entry)
                py.Py_DecRef(entry);
        }
        py.PyErr_Clear();
        return run_main(launch_statement(path));
    }
};

}  // namespace

std::unique_ptr<interpreter_host> make_cpython_host() { return std::make_unique<cpython_host>(); }

}  // namespace plexo::cpython
