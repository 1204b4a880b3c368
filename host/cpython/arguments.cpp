// arguments.cpp
// The argument fast path over CPython 2.7's object layouts, PyArg_ParseTuple for the rest,
// and the check that the loaded library has those layouts.
#include "host/cpython/arguments.h"

#include <climits>
#include <cstring>

namespace plexo::cpython {

bool fast_paths = true;

namespace {

// Exact types only: a subclass (bool is one of int) may convert differently and goes to
// the interpreter.
bool is_int(const PyObject* o) { return layout::type_of(o) == py.PyInt_Type; }
bool is_float(const PyObject* o) { return layout::type_of(o) == py.PyFloat_Type; }

// What "i" gives for an int, or for a long that PyLong_AsLong converts without an error
// (getshader returns longs, and scripts hand them on as shader indices); false when the
// parser must decide, which includes every value outside 32 bits.
bool read_int(const PyObject* o, int& out) {
    long v = 0;
    if (is_int(o))
        v = layout::int_value(o);
    else if (layout::type_of(o) != py.PyLong_Type || !layout::small_long_value(o, v))
        return false;
    if (v < INT_MIN || v > INT_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

bool check_layout() {
    // An int, a float, a str and longs of zero, one and two digits in a tuple, which a list
    // holds.
    const long i = 0x0123456789abcdefL;
    const double d = -2.5e-300;
    const long big = -(1L << 40) - 5;  // digits 5 and 1 << 10, negative
    py_ref t(py.Py_BuildValue("(ldsNNN)", i, d, "abc", py.PyLong_FromLong(0),
                              py.PyLong_FromLong(7), py.PyLong_FromLong(big)));
    py_ref l(py.PyList_New(0));
    if (!t || !l || py.PyList_Append(l.get(), t.get()) < 0) {
        py.PyErr_Clear();
        return false;
    }
    const layout::tuple_object& tuple = layout::tuple(t.get());
    const layout::list_object& list = layout::list(l.get());
    if (layout::type_of(t.get()) != py.PyTuple_Type || tuple.ob_size != 6) return false;
    if (layout::type_of(l.get()) != py.PyList_Type || list.ob_size != 1 || list.allocated < 1 ||
        list.ob_item[0] != t.get())
        return false;
    const PyObject* const* item = tuple.ob_item;
    if (!is_int(item[0]) || layout::int_value(item[0]) != i) return false;
    if (!is_float(item[1]) || layout::float_value(item[1]) != d) return false;
    if (layout::type_of(item[2]) != py.PyString_Type) return false;
    const long expected[] = {0, 7, big};
    const Py_ssize_t digits[] = {0, 1, -2};
    for (int k = 0; k < 3; ++k) {
        const PyObject* o = item[3 + k];
        long v = 0;
        if (layout::type_of(o) != py.PyLong_Type ||
            reinterpret_cast<const layout::long_object*>(o)->ob_size != digits[k] ||
            !layout::small_long_value(o, v) || v != expected[k])
            return false;
    }
    return true;
}

}  // namespace

bool layout_matches() {
    static const bool matches = check_layout();
    return matches;
}

bool fast_paths_on() { return fast_paths && layout_matches(); }

arg_format compile_format(const char* format) {
    arg_format f;
    f.text = format;
    if (!format) return f;
    int n = 0;
    int min = -1;
    bool all_int = true;
    for (const char* p = format; *p && *p != ':' && *p != ';'; ++p) {
        if (*p == '|') {
            if (min >= 0) return f;
            min = n;
        } else if ((*p == 'i' || *p == 'f' || *p == 'O' || *p == 'S') && n < max_arguments) {
            f.kind[n++] = *p;
            all_int = all_int && *p == 'i';
        } else {
            return f;  // a character the fast path does not read: always the interpreter
        }
    }
    f.min = static_cast<int8_t>(min < 0 ? n : min);
    f.max = static_cast<int8_t>(n);
    f.all_int = all_int;
    f.fast = layout_matches();
    return f;
}

bool parse_fast(const arg_format& f, PyObject* args, arg_slot* slots) {
    if (!f.fast || !fast_paths) return false;
    if (layout::type_of(args) != py.PyTuple_Type) return false;
    const layout::tuple_object& t = layout::tuple(args);
    const Py_ssize_t n = t.ob_size;
    if (n < f.min || n > f.max) return false;
    PyObject* const* items = t.ob_item;
    if (f.all_int) {
        for (Py_ssize_t k = 0; k < n; ++k)
            if (!read_int(items[k], slots[k].i)) return false;
        return true;
    }
    for (Py_ssize_t k = 0; k < n; ++k) {
        PyObject* o = items[k];
        switch (f.kind[k]) {
        case 'i':
            if (!read_int(o, slots[k].i)) return false;
            break;
        case 'f':
            // What PyFloat_AsDouble gives (an int through its float()), narrowed like the
            // parser's (float) cast: out of range becomes an infinity on x86-64 in both.
            if (is_float(o))
                slots[k].f = static_cast<float>(layout::float_value(o));
            else if (is_int(o))
                slots[k].f = static_cast<float>(static_cast<double>(layout::int_value(o)));
            else
                return false;
            break;
        case 'S':
            if (layout::type_of(o) != py.PyString_Type) return false;
            slots[k].o = o;
            break;
        default:  // 'O'
            slots[k].o = o;
            break;
        }
    }
    return true;
}

bool parse_direct(const arg_format& f, PyObject* args, int* numbers, PyObject** text) {
    if (f.fast && fast_paths && layout::type_of(args) == py.PyTuple_Type) {
        const layout::tuple_object& t = layout::tuple(args);
        bool ok = t.ob_size == f.max;
        for (int k = 0; ok && k < f.max; ++k) {
            PyObject* o = t.ob_item[k];
            if (f.kind[k] == 'i') {
                ok = read_int(o, numbers[k]);
            } else {
                ok = layout::type_of(o) == py.PyString_Type;
                *text = o;
            }
        }
        if (ok) return true;
    }
    void* p[max_arguments];
    for (int k = 0; k < max_arguments; ++k) p[k] = f.kind[k] == 'S' ? static_cast<void*>(text) : &numbers[k];
    return py.PyArg_ParseTuple(args, f.text, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9]) != 0;
}

bool parse_arguments(const arg_format& f, PyObject* args, arg_slot* s) {
    if (parse_fast(f, args, s)) return true;
    // Extra pointers are ignored: the parser takes as many as the format asks for.
    return py.PyArg_ParseTuple(args, f.text, &s[0], &s[1], &s[2], &s[3], &s[4], &s[5], &s[6],
                               &s[7], &s[8], &s[9]) != 0;
}

}  // namespace plexo::cpython
