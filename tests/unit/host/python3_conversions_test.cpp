// python3_conversions_test.cpp
// The Python 3 binding's conversions against the real interpreter: texts and names from
// every kind of object (a table), format "S", and the argument parse with and without the
// fast path, which must give what PyArg_ParseTuple gives.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#define PY_SSIZE_T_CLEAN
#include <Python.h>  // the full API for the test itself; the binding keeps to the stable ABI

#include "host/cpython3/conversions.h"

namespace {

using namespace plexo::cpython3;

struct interpreter : ::testing::Environment {
    void SetUp() override { Py_Initialize(); }
};
const auto* const environment = ::testing::AddGlobalTestEnvironment(new interpreter);

// Evaluates a Python expression (with the classes below defined); a new reference.
PyObject* eval(const std::string& expression) {
    static PyObject* globals = [] {
        PyObject* g = PyDict_New();
        PyDict_SetItemString(g, "__builtins__", PyEval_GetBuiltins());
        PyObject* r = PyRun_String(
            "class Str(str):\n    def __str__(self): return 'other'\n"
            "class Raises:\n    def __str__(self): raise KeyError('no text')\n"
            "class Index:\n    def __index__(self): return 7\n"
            "class BadIndex:\n    def __index__(self): raise ValueError('bad index')\n"
            "class Num:\n    def __str__(self): return 'n\\u20ac'\n",
            Py_file_input, g, g);
        Py_XDECREF(r);
        return g;
    }();
    PyObject* o = PyRun_String(expression.c_str(), Py_eval_input, globals, globals);
    EXPECT_TRUE(o) << expression;
    return o;
}

std::string error_name() {
    PyObject *type = nullptr, *value = nullptr, *tb = nullptr;
    PyErr_Fetch(&type, &value, &tb);
    std::string name = "(none)";
    if (type) {
        PyObject* n = PyObject_GetAttrString(type, "__name__");
        name = n ? PyUnicode_AsUTF8(n) : "?";
        Py_XDECREF(n);
    }
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(tb);
    return name;
}

TEST(Python3Conversions, TextsAndNames) {
    struct row {
        const char* expression;
        const char* text;  // Latin-1, "?" for what it cannot hold; or the error class
        const char* name;  // the file-system encoding (UTF-8, surrogateescape)
    };
    const row rows[] = {
        {"'abc'", "abc", "abc"},
        {"'caf\\xe9'", "caf\xe9", "caf\xc3\xa9"},
        {"'\\u20ac5'", "?5", "\xe2\x82\xac" "5"},
        {"'\\U0001F600'", "?", "\xf0\x9f\x98\x80"},
        {"'a\\udcff'", "a?", "a\xff"},              // surrogateescape gives the byte back
        {"b'caf\\xe9'", "caf\xe9", "caf\xe9"},      // bytes as they are
        {"bytearray(b'\\x80\\x00z')", "\x80", "\x80"},  // (compared up to the zero byte below)
        {"Str('mine')", "mine", "mine"},            // a str is taken as it is, not by __str__
        {"42", "42", "42"},                         // other objects by str()
        {"Num()", "n?", "n\xe2\x82\xac"},
        {"Raises()", "!KeyError", "!KeyError"},
    };
    for (const row& r : rows) {
        PyObject* o = eval(r.expression);
        ASSERT_TRUE(o);
        for (int rule = 0; rule < 2; ++rule) {
            const std::string want = rule == 0 ? r.text : r.name;
            std::string got;
            const bool ok = rule == 0 ? text_bytes(o, got) : name_bytes(o, got);
            if (want[0] == '!') {
                EXPECT_FALSE(ok) << r.expression;
                EXPECT_EQ(error_name(), want.substr(1)) << r.expression;
            } else {
                EXPECT_TRUE(ok) << r.expression;
                EXPECT_EQ(got.substr(0, got.find('\0')), want) << r.expression << " rule " << rule;
                EXPECT_FALSE(PyErr_Occurred());
            }
        }
        Py_DECREF(o);
    }
    std::string kept;
    PyObject* o = eval("bytearray(b'\\x80\\x00z')");
    ASSERT_TRUE(text_bytes(o, kept));
    EXPECT_EQ(kept, std::string("\x80\0z", 3));  // the engine decides what a zero byte means
    Py_DECREF(o);
}

TEST(Python3Conversions, FormatS) {
    for (const char* yes : {"''", "b''", "bytearray()", "Str('x')"}) {
        PyObject* o = eval(yes);
        EXPECT_TRUE(text_like(o)) << yes;
        Py_DECREF(o);
    }
    for (const char* no : {"1", "1.5", "None", "[]", "memoryview(b'')", "Num()"}) {
        PyObject* o = eval(no);
        EXPECT_FALSE(text_like(o)) << no;
        Py_DECREF(o);
    }
}

// Every case with and without the fast path: the same values, or the same error class and
// message as PyArg_ParseTuple with "S" read as "O".
TEST(Python3Conversions, ArgumentParse) {
    struct row {
        const char* format;
        const char* args;
        const char* result;  // the slots as text, or "!Class: message"
    };
    const row rows[] = {
        {"iii:", "(1, -2, 2**31 - 1)", "1 -2 2147483647"},
        {"iii:", "(1, True, Index())", "1 1 7"},
        {"i:", "(2**31,)", "!OverflowError: signed integer is greater than maximum"},
        {"i:", "(1.5,)", "!TypeError: 'float' object cannot be interpreted as an integer"},
        {"i:", "(BadIndex(),)", "!ValueError: bad index"},
        {"i:", "()", "!TypeError: () takes exactly 1 argument (0 given)"},
        {"iiifiiS:", "(0, 1, 2, 2.5, 3, 4, 'x')", "0 1 2 2.5 3 4 O"},
        {"iiifiiS:", "(0, 1, 2, 7, 3, 4, b'x')", "0 1 2 7 3 4 O"},
        {"iS:", "(0, 5)", "!TypeError: () argument 2 must be str, bytes or bytearray, not int"},
        {"iS:", "(0, None)", "!TypeError: () argument 2 must be str, bytes or bytearray, not NoneType"},
        {"iii|OO:", "(1, 2, 3)", "1 2 3 - -"},
        {"iii|OO:", "(1, 2, 3, [], 'T')", "1 2 3 O O"},
        {"iii|OO:", "(1, 2)", "!TypeError: () takes at least 3 arguments (2 given)"},
        {"i|i:", "(1, 2, 3)", "!TypeError: () takes at most 2 arguments (3 given)"},
    };
    for (const row& r : rows) {
        for (bool fast : {true, false}) {
            fast_paths = fast;
            const arg_format f = compile_format(r.format);
            PyObject* args = eval(r.args);
            ASSERT_TRUE(args);
            arg_slot s[max_arguments] = {};
            std::string got;
            if (parse_arguments(f, args, s)) {
                for (int k = 0; k < f.max; ++k) {
                    if (!got.empty()) got += ' ';
                    const char c = f.kind[k];
                    if (c == 'i') got += std::to_string(s[k].i);
                    else if (c == 'f') got += (s[k].f == 2.5f ? "2.5" : std::to_string(static_cast<int>(s[k].f)));
                    else got += s[k].o ? "O" : "-";
                }
            } else {
                PyObject *type = nullptr, *value = nullptr, *tb = nullptr;
                PyErr_Fetch(&type, &value, &tb);
                PyErr_NormalizeException(&type, &value, &tb);
                PyObject* n = PyObject_GetAttrString(type, "__name__");
                PyObject* m = PyObject_Str(value);
                got = std::string("!") + PyUnicode_AsUTF8(n) + ": " + PyUnicode_AsUTF8(m);
                Py_XDECREF(n);
                Py_XDECREF(m);
                Py_XDECREF(type);
                Py_XDECREF(value);
                Py_XDECREF(tb);
            }
            EXPECT_EQ(got, r.result) << r.format << " " << r.args << (fast ? " fast" : " parser");
            Py_DECREF(args);
        }
    }
    fast_paths = true;
}

// The outcome of a parse as text: the slots ("O" for an object), or "!Class: message".
std::string pending_error() {
    PyObject *type = nullptr, *value = nullptr, *tb = nullptr;
    PyErr_Fetch(&type, &value, &tb);
    PyErr_NormalizeException(&type, &value, &tb);
    PyObject* n = PyObject_GetAttrString(type, "__name__");
    PyObject* m = PyObject_Str(value);
    std::string got = std::string("!") + PyUnicode_AsUTF8(n) + ": " + PyUnicode_AsUTF8(m);
    for (PyObject* o : {n, m, type, value, tb}) Py_XDECREF(o);
    return got;
}

// The direct rows' parse, from a tuple and from a vector call's items, fast path on and
// off: what parse_arguments gives, value for value and error for error.
TEST(Python3Conversions, DirectParse) {
    struct row {
        const char* format;
        const char* args;
    };
    const row rows[] = {
        {"iiiiiiiiii:", "(0, 10, 20, 42, 52, 0, 0, 32, 32, 14)"},
        {"iiiiiiiiii:", "(0, 10, 20, 42, 52, 0, 0, 32, True, Index())"},
        {"iiiiiiiiii:", "(0, 10, 20, 42, 52, 0, 0, 32, 32, 2**31)"},
        {"iiiiiiiiii:", "(0, 10, 20, 42, 52, 0, 0, 32, 32, -2**31 - 1)"},
        {"iiiiiiiiii:", "(0, 10, 20, 42, 52, 0, 0, 32, 32, 1.5)"},
        {"iiiiiiiiii:", "(0, 10, 20, 42, 52, 0, 0, 32, 32, BadIndex())"},
        {"iiiiiiiiii:", "(0, 10, 20, 42, 52, 0, 0, 32, 32)"},
        {"iiiiiiiiii:", "tuple(range(11))"},
        {"iiiiiS:", "(0, -5, 2**31 - 1, -2**31, 3, 'abc')"},
        {"iiiiiS:", "(0, 1, 2, 3, 4, b'x')"},
        {"iiiiiS:", "(0, 1, 2, 3, 4, bytearray(b'y'))"},
        {"iiiiiS:", "(0, 1, 2, 3, 4, Str('s'))"},
        {"iiiiiS:", "(0, 1, 2, 3, 4, 5)"},
        {"iiiiiS:", "(0, 1, 2, 3, 4, None)"},
        {"iiiiiS:", "(0, 1, 2, 3, 4.5, None)"},
        {"iiiiiS:", "(0, 1, 2, 3, 4)"},
    };
    for (const row& r : rows) {
        const arg_format f = compile_format(r.format);
        for (bool fast : {true, false}) {
            fast_paths = fast;
            PyObject* args = eval(r.args);
            ASSERT_TRUE(args);
            arg_slot s[max_arguments] = {};
            std::string expected;
            if (parse_arguments(f, args, s)) {
                for (int k = 0; k < f.max; ++k)
                    expected += (k ? " " : "") + (f.kind[k] == 'i' ? std::to_string(s[k].i) : std::string("O"));
            } else {
                expected = pending_error();
            }
            for (bool vector : {false, true}) {
                int numbers[max_arguments] = {};
                PyObject* text = nullptr;
                const Py_ssize_t n = PyTuple_Size(args);
                PyObject* const* items = vector ? PySequence_Fast_ITEMS(args) : nullptr;
                std::string got;
                if (parse_direct(f, items, n, args, numbers, &text)) {
                    for (int k = 0; k < f.max; ++k)
                        got += (k ? " " : "") + (f.kind[k] == 'i' ? std::to_string(numbers[k]) : std::string(text ? "O" : "-"));
                } else {
                    got = pending_error();
                }
                EXPECT_EQ(got, expected) << r.format << " " << r.args << (fast ? " fast" : " parser")
                                         << (vector ? " vector" : " tuple");
            }
            Py_DECREF(args);
        }
    }
    fast_paths = true;
}

// Every int about the interpreter's shared ones (-5..256, read by their address) and a few
// made at run time, fast path on and off: its own value.
TEST(Python3Conversions, SharedInts) {
    const arg_format f = compile_format("iiiiiiiiii:");
    for (long first = -12; first <= 262; first += 10) {
        for (bool fast : {true, false}) {
            fast_paths = fast;
            const std::string expression = "tuple(int(str(v)) if v % 3 else v for v in range(" +
                                           std::to_string(first) + ", " + std::to_string(first + 10) + "))";
            PyObject* args = eval(expression);
            ASSERT_TRUE(args);
            int numbers[max_arguments] = {};
            PyObject* text = nullptr;
            ASSERT_TRUE(parse_direct(f, nullptr, PyTuple_Size(args), args, numbers, &text)) << expression;
            for (int k = 0; k < 10; ++k) EXPECT_EQ(numbers[k], first + k) << expression << (fast ? " fast" : " parser");
            Py_DECREF(args);
        }
    }
    fast_paths = true;
}

// The text of a direct row, viewed: the bytes text_bytes makes.
TEST(Python3Conversions, TextViews) {
    for (const char* e : {"'abc'", "''", "'a\\0b'", "'\\xe9\\u20ac'", "b'\\xff\\x00z'", "bytearray(b'q\\x80')",
                          "bytearray()", "Str('x')"}) {
        PyObject* o = eval(e);
        ASSERT_TRUE(o) << e;
        std::string copy;
        ASSERT_TRUE(text_bytes(o, copy)) << e;
        PyObject* made = nullptr;
        std::string_view view;
        ASSERT_TRUE(text_view(o, made, view)) << e;
        EXPECT_EQ(std::string(view), copy) << e;
        Py_XDECREF(made);
        Py_DECREF(o);
    }
}

}  // namespace
