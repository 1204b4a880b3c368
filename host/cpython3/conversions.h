// conversions.h
// Python 3 objects to the bytes and numbers the engine works with, where Python 2 and 3
// differ:
//   texts (drawn and measured text, clipboard text, window title): str encoded as Latin-1,
//     each character Latin-1 cannot hold becoming "?"; bytes and bytearray as they are;
//     other objects by str() and then as a str;
//   names (file names, shader names, exshaders, SQL text): str encoded with the file-system
//     encoding (os.fsencode: UTF-8 with surrogateescape); bytes and bytearray as they are;
//     other objects by str() and then as a str;
//   format "S": str, bytes or bytearray, anything else refused with TypeError.
// And the argument parse: the format's "S" read as "O" and checked as above, with a fast
// path for the common case that reads exact ints and floats with the number API alone (the
// interpreter's shared small ints by their address).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/cpython3/python.h"
#include "host/method.h"

namespace plexo::cpython3 {

using plexo::max_arguments;  // the method table's, host/method.h

// False with the interpreter's error set when the bytes cannot be made (a raising __str__).
bool text_bytes(PyObject* o, std::string& out);
// text_bytes without the copy, for a str, bytes or bytearray: `out` views the object's own
// bytes, or those of the encoded str, which `made` then owns (a new reference). The view
// lasts while both live and no script code runs.
bool text_view(PyObject* o, PyObject*& made, std::string_view& out);
bool name_bytes(PyObject* o, std::string& out);
// What format "S" accepts.
bool text_like(PyObject* o);

union arg_slot {
    int i;
    float f;
    PyObject* o;  // borrowed from the argument tuple
};

// A method's format as this binding parses it, made once per method row.
struct arg_format {
    const char* text = nullptr;  // the row's format; null: arguments not parsed
    std::string parse;           // given to PyArg_ParseTuple: the row's, with "S" as "O"
    int8_t min = 0;              // items before "|"
    int8_t max = 0;              // all items
    char kind[max_arguments] = {};
    bool fast = false;           // only "i", "f", "O", "S" and at most one "|"
    bool all_int = false;        // fast, and every item is "i"
};

arg_format compile_format(const char* format);

// Fills slots[0 .. items) from `args` (a tuple). False with the interpreter's error set when
// the arguments do not match: PyArg_ParseTuple's own errors, and for "S" a TypeError in its
// words ("argument 2 must be str, bytes or bytearray, not int").
bool parse_arguments(const arg_format& f, PyObject* args, arg_slot* slots);

// For a row with a direct form (only "i" and at most one "S", nothing optional): the same
// parse with the values written where the direct form reads them, each "i" to numbers[k]
// and the "S" object (borrowed) to *text. The arguments are the n items of a vector call
// (items) or the tuple `args` (items null); the same errors as parse_arguments.
bool parse_direct(const arg_format& f, PyObject* const* items, Py_ssize_t n, PyObject* args, int* numbers,
                  PyObject** text);

// On by default; tests turn it off to run every call through PyArg_ParseTuple alone.
extern bool fast_paths;

}  // namespace plexo::cpython3
