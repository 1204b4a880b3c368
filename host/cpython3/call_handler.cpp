// call_handler.cpp
// The one handler frame behind every method of the module, for CPython 3:
//   trace label, the engine's thread, argument parse (conversions.h), the work, the result
//   object; errors from the work become the interpreter's exceptions here (IOError is
//   OSError). Rows with a direct form (method_def::direct) are parsed straight into its
//   arguments, from a vector call's items where the interpreter offers one. Also the
//   argument readers the work uses and the result builder.
#include <array>
#include <cmath>
#include <cstdio>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/error.h"
#include "host/cpython3/binding.h"
#include "host/cpython3/conversions.h"
#include "host/engine_thread.h"

namespace plexo::cpython3 {

namespace {

constexpr int max_handlers = 64;

[[noreturn]] void pending() { throw script_error(error_kind::pending, "interpreter error"); }

// Owns one reference.
struct held {
    PyObject* o;
    explicit held(PyObject* p) : o(p) {}
    ~held() { Py_XDECREF(o); }
    held(const held&) = delete;
    held& operator=(const held&) = delete;
};

// The interpreter's error for `item` replaced by number_out_of_range with its str() form.
[[noreturn]] void out_of_range(PyObject* item) {
    PyErr_Clear();
    std::string text;
    if (!text_bytes(item, text)) pending();
    throw number_out_of_range{std::move(text)};
}

// A script list read element by element through the list API. Each item is held by a
// reference of our own while it is converted: its __float__ or __index__ may change the list.
// Exact ints and floats are read without: their conversions run no script code (for an
// exact int PyFloat_AsDouble is PyLong_AsDouble, less a float object made and freed).
class list_reader final : public number_list {
public:
    explicit list_reader(PyObject* list) : list_(list) {}  // borrowed from the argument tuple

    bool is_list() override { return PyList_Check(list_); }
    int64_t length() override {
        const Py_ssize_t n = PyList_Size(list_);
        if (n < 0) pending();
        return n;
    }
    double number(int64_t index) override {
        PyObject* o = borrowed(index);
        if (PyFloat_CheckExact(o)) return PyFloat_AsDouble(o);
        if (PyLong_CheckExact(o)) return checked(PyLong_AsDouble(o), o);
        Py_INCREF(o);
        held item(o);
        return checked(PyFloat_AsDouble(o), o);
    }
    int64_t integer(int64_t index) override {
        PyObject* o = borrowed(index);
        if (PyLong_CheckExact(o)) return checked(PyLong_AsLong(o), o);
        Py_INCREF(o);
        held item(o);
        // As Python 2's int(): a float is cut toward zero (Python 3's own PyLong_AsLong
        // refuses floats, and scripts written for both pass w / 2); nan, the infinities
        // and values beyond 64 bits have no whole value here.
        if (PyFloat_Check(o)) {
            const double d = PyFloat_AsDouble(o);
            if (!(d >= -9223372036854775808.0 && d < 9223372036854775808.0)) out_of_range(o);
            return static_cast<int64_t>(d);
        }
        return checked(PyLong_AsLong(o), o);
    }

private:
    PyObject* borrowed(int64_t index) {
        PyObject* item = PyList_GetItem(list_, static_cast<Py_ssize_t>(index));
        if (!item) pending();
        return item;
    }
    // v from a conversion of item: its error (the value -1 with an exception set) raised, an
    // OverflowError as number_out_of_range.
    template <class T>
    static T checked(T v, PyObject* item) {
        if (v == -1 && PyErr_Occurred()) {
            if (PyErr_ExceptionMatches(PyExc_OverflowError)) out_of_range(item);
            pending();
        }
        return v;
    }
    PyObject* list_;
};

class parsed_args final : public slot_args<arg_slot> {
public:
    parsed_args(PyObject* args, arg_slot* slots) : slot_args(slots), args_(args) {}
    parsed_args(const parsed_args&) = delete;
    parsed_args& operator=(const parsed_args&) = delete;

    std::string text(int index) override {
        std::string s;
        if (!text_bytes(object(index), s)) pending();
        return s;
    }
    std::string name(int index) override {
        std::string s;
        if (!name_bytes(object(index), s)) pending();
        return s;
    }
    bool is_list(int index) override { return PyList_Check(object(index)); }
    number_list& numbers(int index) override { return readers_[argument_index(index)].emplace(object(index)); }
    std::vector<std::string> texts(int index) override {
        PyObject* list = object(index);
        std::vector<std::string> out;
        for (Py_ssize_t i = 0; i < PyList_Size(list); ++i) {
            PyObject* item = PyList_GetItem(list, i);  // borrowed; held while converted
            if (!item) pending();
            Py_INCREF(item);
            std::string s;
            const bool ok = name_bytes(item, s);
            Py_DECREF(item);
            if (!ok) pending();
            out.push_back(std::move(s));
        }
        return out;
    }
    bool try_parse(const char* format) override {
        if (!parse_arguments(compile_format(format), args_, slots_)) {
            PyErr_Clear();
            return false;
        }
        return true;
    }
    void release_interpreter() override { saved_ = PyEval_SaveThread(); }
    void reacquire_interpreter() override {
        if (saved_) PyEval_RestoreThread(saved_);
        saved_ = nullptr;
    }
    void check_signals() override {
        if (PyErr_CheckSignals() != 0) pending();
    }

private:
    PyObject* args_;  // the argument tuple, borrowed
    PyThreadState* saved_ = nullptr;
    std::optional<list_reader> readers_[max_arguments];  // made on first use only
};

PyObject* build(const method_result& r) {
    switch (r.type) {
    case method_result::kind::integer:
    case method_result::kind::long_integer: return PyLong_FromLong(r.number);
    case method_result::kind::real: return PyFloat_FromDouble(r.real_value);
    case method_result::kind::text: {
        // Up to the first zero byte, as the text is handed over; read as Latin-1.
        const std::string& t = r.text_value;
        return PyUnicode_DecodeLatin1(t.c_str(), static_cast<Py_ssize_t>(t.find('\0') == std::string::npos ? t.size() : t.find('\0')), nullptr);
    }
    case method_result::kind::list: {
        PyObject* list = PyList_New(0);
        if (!list) return nullptr;
        for (const method_result& item : r.items) {
            PyObject* element = build(item);
            const bool ok = element && PyList_Append(list, element) == 0;
            Py_XDECREF(element);
            if (!ok) {
                Py_DECREF(list);
                return nullptr;
            }
        }
        return list;
    }
    }
    return nullptr;
}

PyObject* raise(PyObject* exception_class, const char* message) {
    PyErr_SetString(exception_class, message);
    return nullptr;
}

PyObject* raise(const script_error& e) {
    switch (e.kind) {
    case error_kind::value_error: return raise(PyExc_ValueError, e.what());
    case error_kind::type_error: return raise(PyExc_TypeError, e.what());
    case error_kind::io_error: return raise(PyExc_OSError, e.what());
    case error_kind::runtime_error: return raise(PyExc_RuntimeError, e.what());
    case error_kind::pending:
        if (PyErr_Occurred()) return nullptr;
        return raise(PyExc_RuntimeError, e.what());
    }
    return raise(PyExc_RuntimeError, e.what());
}

struct bound_row {
    const method_def* def;
    arg_format format;
};
bound_row bound[max_handlers];
PyMethodDef table[max_handlers + 1] = {};
PyModuleDef module_def = {};
bool defined = false;
bool executed = false;
PyObject* create_module(PyObject* spec, PyModuleDef* def);
int exec_module(PyObject* module);
PyModuleDef_Slot slots[] = {{Py_mod_create, reinterpret_cast<void*>(create_module)},
                            {Py_mod_exec, reinterpret_cast<void*>(exec_module)},
                            {0, nullptr}};

// The work's errors as the interpreter's exceptions (guarded, host/method.h).
struct errors {
    static PyObject* raise(const script_error& e) { return plexo::cpython3::raise(e); }
    static PyObject* no_memory() { return PyErr_NoMemory(); }
    static PyObject* runtime(const char* text) { return plexo::cpython3::raise(PyExc_RuntimeError, text); }
};

// Trace label and the engine's thread, before the arguments are looked at.
bool enter(const method_def& m) {
    if (method_trace && m.trace) {
        std::fputs(m.trace, stdout);
        std::fputc('\n', stdout);
    }
    try {
        check_engine_thread(m);
    } catch (const script_error& e) {
        raise(e);
        return false;
    }
    settle_pending(m);
    return true;
}

// A row's direct form on the n items of a vector call (items) or on the tuple `args`. The
// text is viewed in place, or in the bytes its encoding makes (text_view).
PyObject* direct_call(const bound_row& row, PyObject* const* items, Py_ssize_t n, PyObject* args) {
    direct_args d;
    PyObject* text = nullptr;
    if (!parse_direct(row.format, items, n, args, d.number, &text)) return nullptr;
    return guarded<errors>([&] {
        held bytes(nullptr);
        if (text && !text_view(text, bytes.o, d.text)) pending();
        return PyLong_FromLong(row.def->direct(d));
    });
}

PyObject* frame(int n, PyObject* args) {
    const bound_row& row = bound[n];
    const method_def& m = *row.def;
    if (!enter(m)) return nullptr;
    if (m.direct) return direct_call(row, nullptr, PyTuple_Size(args), args);
    arg_slot s[max_arguments] = {};
    if (row.format.text && !parse_arguments(row.format, args, s)) return nullptr;
    return guarded<errors>([&] {
        parsed_args a(args, s);
        return build(m.work(a));
    });
}

// The rows with a direct form take the vector call where the interpreter promises it to
// extension modules (3.10 on): the items without an argument tuple.
PyObject* vector_frame(int n, PyObject* const* items, Py_ssize_t count) {
    const bound_row& row = bound[n];
    if (!enter(*row.def)) return nullptr;
    return direct_call(row, items, count, nullptr);
}

template <int N>
PyObject* handler(PyObject*, PyObject* args) {
    return frame(N, args);
}

template <int N>
PyObject* vector_handler(PyObject*, PyObject* const* items, Py_ssize_t count) {
    return vector_frame(N, items, count);
}

// METH_FASTCALL, which the stable ABI holds from 3.10 on (Python.h shows it only to a
// module built for 3.10 or later): handler(self, items, count).
constexpr int meth_fastcall = 0x0080;
using vector_function = PyObject* (*)(PyObject*, PyObject* const*, Py_ssize_t);

template <int... N>
constexpr std::array<PyCFunction, sizeof...(N)> make_handlers(std::integer_sequence<int, N...>) {
    return {&handler<N>...};
}

template <int... N>
constexpr std::array<vector_function, sizeof...(N)> make_vector_handlers(std::integer_sequence<int, N...>) {
    return {&vector_handler<N>...};
}

constexpr auto handlers = make_handlers(std::make_integer_sequence<int, max_handlers>());
constexpr auto vector_handlers = make_vector_handlers(std::make_integer_sequence<int, max_handlers>());

// The running interpreter is 3.10 or later ("3.minor..." from Py_GetVersion).
bool vector_calls() {
    const char* v = Py_GetVersion();
    if (v[0] != '3' || v[1] != '.') return v[0] > '3';
    int minor = 0;
    for (const char* p = v + 2; *p >= '0' && *p <= '9'; ++p) minor = minor * 10 + (*p - '0');
    return minor >= 10;
}

// The table entry of row i, bound to handler number i.
PyMethodDef table_entry(const method_def& m, int i, bool vector) {
    if (m.direct && vector)
        return PyMethodDef{m.name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(vector_handlers[i])),
                           meth_fastcall, m.doc};
    return PyMethodDef{m.name, handlers[i], METH_VARARGS, m.doc};
}

const char* const made_once =
    "plexo: the module is made once per process and cannot be made again (a second import "
    "after removing it from sys.modules, or importlib.reload); keep using the module "
    "imported first";

// importlib.reload gives a made module its spec again before it would run exec_module
// (which the interpreter skips for a module made once): refused there.
int module_setattro(PyObject* self, PyObject* name, PyObject* value) {
    if (executed && PyUnicode_Check(name) && PyUnicode_CompareWithASCIIString(name, "__spec__") == 0) {
        PyErr_SetString(PyExc_ImportError, made_once);
        return -1;
    }
    return PyObject_GenericSetAttr(self, name, value);
}

// The module's type: a module type whose only difference is module_setattro.
PyObject* module_type() {
    static PyObject* type = [] {
        static PyType_Slot type_slots[] = {{Py_tp_setattro, reinterpret_cast<void*>(module_setattro)},
                                           {0, nullptr}};
        static PyType_Spec spec = {"plexo.module", 0, 0, Py_TPFLAGS_DEFAULT, type_slots};
        PyObject* bases = PyTuple_Pack(1, reinterpret_cast<PyObject*>(&PyModule_Type));
        PyObject* t = bases ? PyType_FromSpecWithBases(&spec, bases) : nullptr;
        Py_XDECREF(bases);
        return t;
    }();
    return type;
}

PyObject* create_module(PyObject* spec, PyModuleDef*) {
    if (executed) {
        PyErr_SetString(PyExc_ImportError, made_once);
        return nullptr;
    }
    PyObject* type = module_type();
    PyObject* name = type ? PyObject_GetAttrString(spec, "name") : nullptr;
    PyObject* module = name ? PyObject_CallFunctionObjArgs(type, name, nullptr) : nullptr;
    Py_XDECREF(name);
    return module;
}

// The module is made with multi-phase initialisation so that a second import after
// removing it from sys.modules comes back here (and to create_module) and is refused
// instead of starting over on an engine that exists once.
int exec_module(PyObject*) {
    if (!executed) {
        executed = true;
        return 0;
    }
    PyErr_SetString(PyExc_ImportError, made_once);
    return -1;
}

}  // namespace

PyObject* module_definition(const char* name, const std::vector<method_def>& methods) {
    if (!defined) {
        if (methods.size() > static_cast<size_t>(max_handlers)) {
            PyErr_SetString(PyExc_ImportError, "plexo: more methods than handlers");
            return nullptr;
        }
        const bool vector = vector_calls();
        for (size_t i = 0; i < methods.size(); ++i) {
            bound[i] = bound_row{&methods[i], compile_format(methods[i].format)};
            table[i] = table_entry(methods[i], static_cast<int>(i), vector);
        }
        table[methods.size()] = PyMethodDef{nullptr, nullptr, 0, nullptr};
        module_def = PyModuleDef{PyModuleDef_HEAD_INIT, name, nullptr, 0, table,
                                 slots, nullptr, nullptr, nullptr};
        defined = true;
    }
    return PyModuleDef_Init(&module_def);
}

void flush_streams() {
    PyGILState_Ensure();  // kept: the process ends next
    for (const char* stream : {"stdout", "stderr"}) {
        PyObject* f = PySys_GetObject(stream);  // borrowed
        PyObject* r = f ? PyObject_CallMethod(f, "flush", nullptr) : nullptr;
        Py_XDECREF(r);
        PyErr_Clear();
    }
}

}  // namespace plexo::cpython3
