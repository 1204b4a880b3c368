// conversions.cpp
#include "host/cpython3/conversions.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdint>

namespace plexo::cpython3 {

bool fast_paths = true;

namespace {

// Owns one reference.
struct ref {
    PyObject* o;
    explicit ref(PyObject* p) : o(p) {}
    ~ref() { Py_XDECREF(o); }
    ref(const ref&) = delete;
    ref& operator=(const ref&) = delete;
};

bool bytes_of(PyObject* bytes, std::string& out) {
    char* data = nullptr;
    Py_ssize_t n = 0;
    if (PyBytes_AsStringAndSize(bytes, &data, &n) < 0) return false;
    out.assign(data, static_cast<size_t>(n));
    return true;
}

// bytes and bytearray as they are; false (no error) for anything else.
bool raw_bytes(PyObject* o, std::string& out) {
    if (PyBytes_Check(o)) return bytes_of(o, out);
    if (PyByteArray_Check(o)) {
        const char* data = PyByteArray_AsString(o);
        out.assign(data ? data : "", static_cast<size_t>(PyByteArray_Size(o)));
        return true;
    }
    return false;
}

using encoder = PyObject* (*)(PyObject* str);

PyObject* latin1_replace(PyObject* str) { return PyUnicode_AsEncodedString(str, "latin-1", "replace"); }

bool convert(PyObject* o, std::string& out, encoder encode) {
    if (PyBytes_Check(o) || PyByteArray_Check(o)) return raw_bytes(o, out);
    // A str (subclasses included) is taken as it is, without calling its __str__.
    ref str(PyUnicode_Check(o) ? (Py_INCREF(o), o) : PyObject_Str(o));
    if (!str.o) return false;
    ref bytes(encode(str.o));
    return bytes.o && bytes_of(bytes.o, out);
}

std::string type_name(PyObject* o) {
    ref name(PyObject_GetAttrString(reinterpret_cast<PyObject*>(Py_TYPE(o)), "__name__"));
    std::string s;
    if (!name.o || !PyUnicode_Check(name.o) || !convert(name.o, s, latin1_replace)) s = "?";
    PyErr_Clear();
    return s;
}

// The interpreter's shared ints -5..256, which scripts pass most (indices, small positions),
// found by their address: the objects PyLong_FromLong gives for them, held for the rest of
// the process, where they lie evenly spaced a power of two apart (as CPython keeps them in
// one array). Anywhere else (another layout, another interpreter's objects) nothing is
// found, and the number API reads the int.
class shared_ints {
public:
    // Once, with the interpreter running (compile_format, before any parse).
    void make() {
        if (made_) return;
        made_ = true;
        PyObject* first = PyLong_FromLong(lowest);
        PyObject* second = PyLong_FromLong(lowest + 1);
        if (!first || !second) {
            PyErr_Clear();
            return;
        }
        base_ = reinterpret_cast<uintptr_t>(first);
        const uintptr_t stride = reinterpret_cast<uintptr_t>(second) - base_;
        if (stride == 0 || (stride & (stride - 1)) != 0 || stride > 4096) return;
        shift_ = std::countr_zero(stride);
        for (long v = lowest; v <= highest; ++v) {
            PyObject* o = v == lowest ? first : v == lowest + 1 ? second : PyLong_FromLong(v);  // kept
            if (!o) {
                PyErr_Clear();
                return;
            }
            if (reinterpret_cast<uintptr_t>(o) != base_ + (static_cast<uintptr_t>(v - lowest) << shift_) ||
                !PyLong_CheckExact(o) || PyLong_AsLong(o) != v)
                return;
        }
        span_ = static_cast<uintptr_t>(highest - lowest + 1) << shift_;
    }
    bool find(const PyObject* o, int& out) const {
        const uintptr_t d = reinterpret_cast<uintptr_t>(o) - base_;
        if (d >= span_ || (d & ((uintptr_t{1} << shift_) - 1)) != 0) return false;
        out = static_cast<int>(d >> shift_) + static_cast<int>(lowest);
        return true;
    }

private:
    static constexpr long lowest = -5, highest = 256;
    uintptr_t base_ = 0, span_ = 0;  // span_ 0: nothing is found
    int shift_ = 0;
    bool made_ = false;
};
shared_ints shared;

// What "i" gives for an exact int that fits 32 bits; false when the parser must decide.
[[gnu::always_inline]] inline bool read_int(PyObject* o, int& out) {
    if (shared.find(o, out)) return true;
    if (!PyLong_CheckExact(o)) return false;
    int overflow = 0;
    const long v = PyLong_AsLongAndOverflow(o, &overflow);
    if (overflow || v < INT_MIN || v > INT_MAX || (v == -1 && PyErr_Occurred())) {
        PyErr_Clear();
        return false;
    }
    out = static_cast<int>(v);
    return true;
}

// What "f" gives for an exact float, or an exact int (the parser converts it the same way).
bool read_float(PyObject* o, float& out) {
    if (!PyFloat_CheckExact(o) && !PyLong_CheckExact(o)) return false;
    const double v = PyFloat_AsDouble(o);
    if (v == -1.0 && PyErr_Occurred()) {
        PyErr_Clear();
        return false;
    }
    out = static_cast<float>(v);
    return true;
}

bool parse_fast(const arg_format& f, PyObject* args, arg_slot* s) {
    if (!f.fast || !fast_paths) return false;
    const Py_ssize_t n = PyTuple_Size(args);
    if (n < f.min || n > f.max) return false;
    for (Py_ssize_t k = 0; k < n; ++k) {
        PyObject* o = PyTuple_GetItem(args, k);  // borrowed
        switch (f.kind[k]) {
        case 'i':
            if (!read_int(o, s[k].i)) return false;
            break;
        case 'f':
            if (!read_float(o, s[k].f)) return false;
            break;
        default:
            s[k].o = o;
            break;
        }
    }
    return true;
}

}  // namespace

bool text_bytes(PyObject* o, std::string& out) { return convert(o, out, latin1_replace); }

bool text_view(PyObject* o, PyObject*& made, std::string_view& out) {
    if (PyByteArray_Check(o)) {
        const char* data = PyByteArray_AsString(o);
        out = std::string_view(data ? data : "", static_cast<size_t>(PyByteArray_Size(o)));
        return true;
    }
    PyObject* bytes = o;
    if (!PyBytes_Check(o)) {
        made = latin1_replace(o);  // a str (the parse refused anything else)
        if (!made) return false;
        bytes = made;
    }
    char* data = nullptr;
    Py_ssize_t n = 0;
    if (PyBytes_AsStringAndSize(bytes, &data, &n) < 0) return false;
    out = std::string_view(data, static_cast<size_t>(n));
    return true;
}
bool name_bytes(PyObject* o, std::string& out) { return convert(o, out, PyUnicode_EncodeFSDefault); }
bool text_like(PyObject* o) { return PyUnicode_Check(o) || PyBytes_Check(o) || PyByteArray_Check(o); }

arg_format compile_format(const char* format) {
    shared.make();
    arg_format f;
    f.text = format;
    if (!format) return f;
    f.parse = format;
    int n = 0, min = -1;
    bool fast = true;
    for (char& c : f.parse) {
        if (c == ':' || c == ';') break;
        if (c == '|') {
            fast = fast && min < 0;
            min = n;
            continue;
        }
        if (n < max_arguments) f.kind[n] = c;
        fast = fast && (c == 'i' || c == 'f' || c == 'O' || c == 'S') && n < max_arguments;
        ++n;
        if (c == 'S') c = 'O';
    }
    f.min = static_cast<int8_t>(min < 0 ? n : min);
    f.max = static_cast<int8_t>(n);
    f.fast = fast;
    f.all_int = fast && std::all_of(f.kind, f.kind + n, [](char c) { return c == 'i'; });
    return f;
}

namespace {

// What format "S" accepts at position k; else false with the TypeError in the parser's own
// words (its prefix for a format that names no function).
bool text_argument(PyObject* o, Py_ssize_t k) {
    if (text_like(o)) return true;
    PyErr_Format(PyExc_TypeError, "() argument %d must be str, bytes or bytearray, not %s", static_cast<int>(k + 1),
                 type_name(o).c_str());
    return false;
}

}  // namespace

bool parse_arguments(const arg_format& f, PyObject* args, arg_slot* s) {
    if (!parse_fast(f, args, s) &&
        !PyArg_ParseTuple(args, f.parse.c_str(), &s[0], &s[1], &s[2], &s[3], &s[4], &s[5], &s[6],
                          &s[7], &s[8], &s[9]))
        return false;
    const Py_ssize_t n = PyTuple_Size(args);
    for (Py_ssize_t k = 0; k < n && k < f.max; ++k)
        if (f.kind[k] == 'S' && !text_argument(s[k].o, k)) return false;
    return true;
}

bool parse_direct(const arg_format& f, PyObject* const* items, Py_ssize_t n, PyObject* args, int* numbers,
                  PyObject** text) {
    if (f.fast && fast_paths && n == f.max) {
        Py_ssize_t k = 0;
        if (items && f.all_int) {
            while (k < n && read_int(items[k], numbers[k])) ++k;
        } else {
            for (; k < n; ++k) {
                PyObject* o = items ? items[k] : PyTuple_GetItem(args, k);  // borrowed
                if (f.kind[k] == 'i' ? !read_int(o, numbers[k]) : !text_like(o)) break;
                if (f.kind[k] == 'S') *text = o;
            }
        }
        if (k == n) return true;
    }
    // The parser reads a tuple: a vector call's items are put in one.
    ref made(nullptr);
    if (items) {
        made.o = PyTuple_New(n);
        if (!made.o) return false;
        for (Py_ssize_t k = 0; k < n; ++k) {
            Py_INCREF(items[k]);
            PyTuple_SetItem(made.o, k, items[k]);
        }
        args = made.o;
    }
    void* p[max_arguments];
    for (int k = 0; k < max_arguments; ++k) p[k] = f.kind[k] == 'S' ? static_cast<void*>(text) : &numbers[k];
    if (!PyArg_ParseTuple(args, f.parse.c_str(), p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], p[9]))
        return false;
    for (Py_ssize_t k = 0; k < f.max; ++k)
        if (f.kind[k] == 'S' && !text_argument(*text, k)) return false;
    return true;
}

}  // namespace plexo::cpython3
