// api.h
// CPython 2.7's embedding API as this program uses it, declared here because the program
// is built without the interpreter's headers: the library is opened at run time and every
// entry point is resolved by name. Only the types the calls need are declared; objects stay
// opaque and reference counts change through Py_IncRef / Py_DecRef. The few object layouts
// that the argument fast path reads are in layout.h.
//
// !!! The declarations follow the 64-bit ABI of CPython 2.7 (API version 1013). !!!
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>

#include <string>
#include <vector>

#include "host/method.h"

namespace plexo::cpython {

struct PyObject;      // opaque
struct PyTypeObject;  // opaque
struct PyThreadState; // opaque
using Py_ssize_t = ssize_t;
using PyCFunction = PyObject* (*)(PyObject* self, PyObject* args);

struct PyMethodDef {
    const char* ml_name;
    PyCFunction ml_meth;
    int ml_flags;
    const char* ml_doc;
};

constexpr int METH_VARARGS = 0x0001;
constexpr int Py_file_input = 257;
constexpr int PYTHON_API_VERSION = 1013;  // what Py_InitModule4 of 2.7 expects

// The entry points, resolved by name in this order when the library is loaded. Functions
// first, then data: the exception classes and list type are pointers to the library's
// variables, the flags pointers to its ints.
#define PLEXO_CPYTHON_FUNCTIONS(X)                                                           \
    X(Py_SetProgramName, void, (char*))                                                      \
    X(Py_Initialize, void, ())                                                               \
    X(PySys_SetArgv, void, (int, char**))                                                    \
    X(Py_InitModule4_64, PyObject*, (const char*, PyMethodDef*, const char*, PyObject*, int)) \
    X(PyImport_AddModule, PyObject*, (const char*))                                          \
    X(PyModule_GetDict, PyObject*, (PyObject*))                                              \
    X(PyRun_String, PyObject*, (const char*, int, PyObject*, PyObject*))                     \
    X(PyErr_Occurred, PyObject*, ())                                                         \
    X(PyErr_Print, void, ())                                                                 \
    X(PyErr_Fetch, void, (PyObject**, PyObject**, PyObject**))                               \
    X(PyErr_NormalizeException, void, (PyObject**, PyObject**, PyObject**))                  \
    X(PyErr_Restore, void, (PyObject*, PyObject*, PyObject*))                                \
    X(PyErr_ExceptionMatches, int, (PyObject*))                                              \
    X(PyErr_SetString, void, (PyObject*, const char*))                                       \
    X(PyErr_NoMemory, PyObject*, ())                                                         \
    X(PyErr_Clear, void, ())                                                                 \
    X(Py_FlushLine, int, ())                                                                 \
    X(PyArg_ParseTuple, int, (PyObject*, const char*, ...))                                  \
    X(PyObject_Str, PyObject*, (PyObject*))                                                  \
    X(PyObject_GetAttrString, PyObject*, (PyObject*, const char*))                           \
    X(PyObject_IsInstance, int, (PyObject*, PyObject*))                                      \
    X(PyString_AsString, char*, (PyObject*))                                                 \
    X(PyString_Size, Py_ssize_t, (PyObject*))                                                \
    X(PyString_FromString, PyObject*, (const char*))                                         \
    X(PyInt_FromLong, PyObject*, (long))                                                     \
    X(PyInt_AsLong, long, (PyObject*))                                                       \
    X(PyLong_FromLong, PyObject*, (long))                                                    \
    X(PyFloat_FromDouble, PyObject*, (double))                                               \
    X(PyFloat_AsDouble, double, (PyObject*))                                                 \
    X(PyList_New, PyObject*, (Py_ssize_t))                                                   \
    X(PyList_Append, int, (PyObject*, PyObject*))                                            \
    X(PyList_Size, Py_ssize_t, (PyObject*))                                                  \
    X(PyList_GetItem, PyObject*, (PyObject*, Py_ssize_t))                                    \
    X(Py_BuildValue, PyObject*, (const char*, ...))                                          \
    X(Py_IncRef, void, (PyObject*))                                                          \
    X(Py_DecRef, void, (PyObject*))                                                          \
    X(PyEval_SaveThread, PyThreadState*, ())                                                 \
    X(PyEval_RestoreThread, void, (PyThreadState*))                                          \
    X(PyErr_CheckSignals, int, ())                                                           \
    X(PyDict_SetItemString, int, (PyObject*, const char*, PyObject*))                        \
    X(PySys_GetObject, PyObject*, (const char*))                                             \
    X(PyList_SetItem, int, (PyObject*, Py_ssize_t, PyObject*))

#define PLEXO_CPYTHON_DATA(X)                \
    X(PyExc_ValueError, PyObject*)           \
    X(PyExc_OverflowError, PyObject*)        \
    X(PyExc_TypeError, PyObject*)            \
    X(PyExc_IOError, PyObject*)              \
    X(PyExc_RuntimeError, PyObject*)         \
    X(PyExc_SystemExit, PyObject*)           \
    X(PyList_Type, PyTypeObject)             \
    X(PyTuple_Type, PyTypeObject)            \
    X(PyInt_Type, PyTypeObject)              \
    X(PyLong_Type, PyTypeObject)             \
    X(PyFloat_Type, PyTypeObject)            \
    X(PyString_Type, PyTypeObject)           \
    X(Py_DebugFlag, int)                     \
    X(Py_VerboseFlag, int)                   \
    X(Py_InteractiveFlag, int)               \
    X(Py_OptimizeFlag, int)                  \
    X(Py_NoSiteFlag, int)                    \
    X(Py_UseClassExceptionsFlag, int)        \
    X(Py_FrozenFlag, int)                    \
    X(Py_TabcheckFlag, int)                  \
    X(Py_UnicodeFlag, int)                   \
    X(Py_IgnoreEnvironmentFlag, int)         \
    X(Py_DivisionWarningFlag, int)

struct python_api {
#define PLEXO_DECLARE_FUNCTION(name, result, params) result(*name) params = nullptr;
#define PLEXO_DECLARE_DATA(name, type) type* name = nullptr;
    PLEXO_CPYTHON_FUNCTIONS(PLEXO_DECLARE_FUNCTION)
    PLEXO_CPYTHON_DATA(PLEXO_DECLARE_DATA)
#undef PLEXO_DECLARE_FUNCTION
#undef PLEXO_DECLARE_DATA

    PyObject* list_type() const { return reinterpret_cast<PyObject*>(PyList_Type); }
};

// The one loaded interpreter of the process; all members null until a load succeeded.
extern python_api py;

// Owns one reference; releases it when it goes out of scope.
class py_ref {
public:
    explicit py_ref(PyObject* o = nullptr) : obj_(o) {}
    ~py_ref() { reset(); }
    py_ref(const py_ref&) = delete;
    py_ref& operator=(const py_ref&) = delete;
    PyObject* get() const { return obj_; }
    PyObject* release() {
        PyObject* o = obj_;
        obj_ = nullptr;
        return o;
    }
    void reset(PyObject* o = nullptr) {
        if (obj_) py.Py_DecRef(obj_);
        obj_ = o;
    }
    explicit operator bool() const { return obj_ != nullptr; }

private:
    PyObject* obj_;
};

// The bytes of str(o); false with the interpreter's error set when it cannot be made.
bool object_text(PyObject* o, std::string& out);

// Builds the interpreter's method table for `methods`: one handler per row, all of them the
// same frame. The rows must outlive the interpreter, and so does the table (static storage).
// Null when the handlers (128) or tables (16) of the process are used up.
PyMethodDef* make_method_table(const std::vector<method_def>& methods);

}  // namespace plexo::cpython
