// call_handler.cpp
// The one handler frame behind every method of the module, for CPython 2.7:
//   trace label, argument parse (arguments.h: the fast path or PyArg_ParseTuple with the
//   row's format), the work, the result object; errors from the work become the
//   interpreter's exceptions here. Rows with a direct form (method_def::direct) are parsed
//   straight into its arguments.
// Also the argument readers the work uses (str() text, lists) and the result builder.
#include <array>
#include <cmath>
#include <cstdio>
#include <new>
#include <optional>
#include <string_view>
#include <utility>

#include "core/error.h"
#include "host/cpython/api.h"
#include "host/cpython/layout.h"
#include "host/cpython/arguments.h"
#include "host/engine_thread.h"
#include "host/method.h"

namespace plexo {
namespace cpython {

bool object_text(PyObject* o, std::string& out) {
    py_ref s(py.PyObject_Str(o));
    if (!s) return false;
    const char* bytes = py.PyString_AsString(s.get());
    Py_ssize_t n = py.PyString_Size(s.get());
    if (!bytes || n < 0) return false;
    out.assign(bytes, static_cast<size_t>(n));
    return true;
}

namespace {

constexpr int max_handlers = 128;

[[noreturn]] void pending() { throw script_error(error_kind::pending, "interpreter error"); }

// A new reference to list[index]; a reference of our own because converting the item may
// run script code that changes the list.
PyObject* list_item(PyObject* list, int64_t index) {
    PyObject* item = py.PyList_GetItem(list, static_cast<Py_ssize_t>(index));
    if (!item) pending();
    py.Py_IncRef(item);
    return item;
}

// The interpreter's error for `item` replaced by number_out_of_range with its str() form.
[[noreturn]] void out_of_range(PyObject* item) {
    py.PyErr_Clear();
    std::string text;
    if (!object_text(item, text)) pending();
    throw number_out_of_range{std::move(text)};
}

// A script list read through PyList_Size / PyList_GetItem, element by element. Elements of
// an exact list that are exact ints or floats are read from the objects (layouts in layout.h):
// the same values, and no script code can run while they are read.
class list_reader final : public number_list {
public:
    explicit list_reader(PyObject* list)  // borrowed from the argument tuple
        : list_(list), exact_(fast_paths_on() && layout::type_of(list) == py.PyList_Type) {}

    bool is_list() override {
        if (exact_) return true;
        int r = py.PyObject_IsInstance(list_, py.list_type());
        if (r < 0) pending();
        return r == 1;
    }
    int64_t length() override {
        if (exact_) return layout::list(list_).ob_size;
        Py_ssize_t n = py.PyList_Size(list_);
        if (n < 0) pending();
        return n;
    }
    double number(int64_t index) override {
        if (const PyObject* o = exact_item(index)) {
            if (layout::type_of(o) == py.PyFloat_Type) return layout::float_value(o);
            if (layout::type_of(o) == py.PyInt_Type) return static_cast<double>(layout::int_value(o));
        }
        py_ref item(list_item(list_, index));
        double v = py.PyFloat_AsDouble(item.get());
        if (v == -1.0 && py.PyErr_Occurred()) {
            if (py.PyErr_ExceptionMatches(*py.PyExc_OverflowError)) out_of_range(item.get());
            pending();
        }
        return v;
    }
    int64_t integer(int64_t index) override {
        if (const PyObject* o = exact_item(index))
            if (layout::type_of(o) == py.PyInt_Type) return layout::int_value(o);
        py_ref item(list_item(list_, index));
        // nan has no whole value (float's int() says ValueError); infinities and values
        // beyond a C long raise OverflowError.
        if (layout::type_of(item.get()) == py.PyFloat_Type &&
            std::isnan(layout::float_value(item.get())))
            out_of_range(item.get());
        long v = py.PyInt_AsLong(item.get());
        if (v == -1 && py.PyErr_Occurred()) {
            if (py.PyErr_ExceptionMatches(*py.PyExc_OverflowError)) out_of_range(item.get());
            pending();
        }
        return v;
    }

private:
    // list[index] of an exact list, borrowed; null outside it (the slow path raises).
    const PyObject* exact_item(int64_t index) const {
        if (!exact_) return nullptr;
        const layout::list_object& l = layout::list(list_);
        return index >= 0 && index < l.ob_size ? l.ob_item[index] : nullptr;
    }
    PyObject* list_;
    bool exact_;
};

class parsed_args final : public slot_args<arg_slot> {
public:
    parsed_args(PyObject* args, arg_slot* slots) : slot_args(slots), args_(args) {}
    parsed_args(const parsed_args&) = delete;
    parsed_args& operator=(const parsed_args&) = delete;

    std::string text(int index) override {
        std::string s;
        if (!object_text(object(index), s)) pending();
        return s;
    }
    bool is_list(int index) override {
        int r = py.PyObject_IsInstance(object(index), py.list_type());
        if (r < 0) pending();
        return r == 1;
    }
    number_list& numbers(int index) override { return readers_[argument_index(index)].emplace(object(index)); }
    bool try_parse(const char* format) override {
        if (!parse_arguments(compile_format(format), args_, slots_)) {
            py.PyErr_Clear();
            return false;
        }
        return true;
    }
    std::vector<std::string> texts(int index) override {
        list_reader list(object(index));
        std::vector<std::string> out;
        for (int64_t i = 0; i < list.length(); ++i) {
            py_ref item(list_item(object(index), i));
            std::string s;
            if (!object_text(item.get(), s)) pending();
            out.push_back(std::move(s));
        }
        return out;
    }

    void release_interpreter() override { saved_ = py.PyEval_SaveThread(); }
    void reacquire_interpreter() override {
        if (saved_) py.PyEval_RestoreThread(saved_);
        saved_ = nullptr;
    }
    void check_signals() override {
        if (py.PyErr_CheckSignals() != 0) pending();
    }

private:
    PyObject* args_;  // the argument tuple, borrowed
    PyThreadState* saved_ = nullptr;  // while the interpreter is released
    std::optional<list_reader> readers_[max_arguments];  // made on first use only
};

PyObject* build_list(const method_result& r);

// Small enough to be inlined into the frame, where most results are ints.
inline PyObject* build(const method_result& r) {
    switch (r.type) {
    case method_result::kind::integer: return py.PyInt_FromLong(r.number);
    case method_result::kind::long_integer: return py.PyLong_FromLong(r.number);
    case method_result::kind::real: return py.PyFloat_FromDouble(r.real_value);
    case method_result::kind::text: return py.PyString_FromString(r.text_value.c_str());
    case method_result::kind::list: return build_list(r);
    }
    return nullptr;
}

PyObject* build_list(const method_result& r) {
    py_ref list(py.PyList_New(0));
    if (!list) return nullptr;
    for (const method_result& item : r.items) {
        py_ref element(build(item));
        if (!element || py.PyList_Append(list.get(), element.get()) < 0) return nullptr;
    }
    return list.release();
}

PyObject* raise(PyObject* exception_class, const char* message) {
    py.PyErr_SetString(exception_class, message);
    return nullptr;
}

PyObject* raise(const script_error& e) {
    switch (e.kind) {
    case error_kind::value_error: return raise(*py.PyExc_ValueError, e.what());
    case error_kind::type_error: return raise(*py.PyExc_TypeError, e.what());
    case error_kind::io_error: return raise(*py.PyExc_IOError, e.what());
    case error_kind::runtime_error: return raise(*py.PyExc_RuntimeError, e.what());
    case error_kind::pending:
        if (py.PyErr_Occurred()) return nullptr;
        return raise(*py.PyExc_RuntimeError, e.what());
    }
    return raise(*py.PyExc_RuntimeError, e.what());
}

// Rows bound to handler numbers; the numbers are handed out once and never reused. The
// interpreter keeps the tables for the rest of the process, so they live in static storage:
// one entry per handler plus an all-zero terminator per table.
struct bound_row {
    const method_def* def;
    arg_format format;
};
bound_row bound[max_handlers] = {};
int handlers_used = 0;
constexpr int max_tables = 16;
PyMethodDef table_storage[max_handlers + max_tables] = {};
int tables_made = 0;

// The work's errors as the interpreter's exceptions (guarded, host/method.h).
struct errors {
    static PyObject* raise(const script_error& e) { return plexo::cpython::raise(e); }
    static PyObject* no_memory() { return py.PyErr_NoMemory(); }
    static PyObject* runtime(const char* text) { return plexo::cpython::raise(*py.PyExc_RuntimeError, text); }
};

// A row's direct form. The text is viewed in place for an exact str (its str() is itself)
// and made by str() otherwise, as text() would.
PyObject* direct_call(const bound_row& row, PyObject* args) {
    direct_args d;
    PyObject* text = nullptr;
    if (!parse_direct(row.format, args, d.number, &text)) return nullptr;
    return guarded<errors>([&] {
        std::string made;
        if (text && layout::type_of(text) == py.PyString_Type) {
            d.text = std::string_view(py.PyString_AsString(text), static_cast<size_t>(py.PyString_Size(text)));
        } else if (text) {
            if (!object_text(text, made)) pending();
            d.text = made;
        }
        return py.PyInt_FromLong(row.def->direct(d));
    });
}

PyObject* frame(int n, PyObject* args) {
    const bound_row& row = bound[n];
    const method_def& m = *row.def;
    if (method_trace && m.trace) {
        std::fputs(m.trace, stdout);
        std::fputc('\n', stdout);
    }
    try {
        check_engine_thread(m);
    } catch (const script_error& e) {
        return raise(e);
    }
    settle_pending(m);
    if (m.direct) return direct_call(row, args);
    arg_slot s[max_arguments] = {};
    if (row.format.text && !parse_arguments(row.format, args, s)) return nullptr;
    return guarded<errors>([&] {
        parsed_args a(args, s);
        return build(m.work(a));
    });
}

template <int N>
PyObject* handler(PyObject*, PyObject* args) {
    return frame(N, args);
}

template <int... N>
constexpr std::array<PyCFunction, sizeof...(N)> make_handlers(std::integer_sequence<int, N...>) {
    return {&handler<N>...};
}

constexpr auto handlers = make_handlers(std::make_integer_sequence<int, max_handlers>());

}  // namespace

PyMethodDef* make_method_table(const std::vector<method_def>& methods) {
    if (tables_made == max_tables ||
        methods.size() > static_cast<size_t>(max_handlers - handlers_used))
        return nullptr;
    PyMethodDef* table = table_storage + handlers_used + tables_made;
    ++tables_made;
    for (size_t i = 0; i < methods.size(); ++i) {
        int n = handlers_used++;
        bound[n] = bound_row{&methods[i], compile_format(methods[i].format)};
        table[i] = PyMethodDef{methods[i].name, handlers[n], METH_VARARGS, methods[i].doc};
    }
    return table;  // the entry after the last row is still all zero
}

}  // namespace cpython
}  // namespace plexo
