// arguments.h
// Reading a method's argument tuple with its format. The interpreter's PyArg_ParseTuple is
// the reference. The common case is read straight from the objects (layouts in layout.h): a
// format of "i", "f", "O", "S" and "|", the right number of items, and every item one the
// parser would take as it is — for "i" an int, or a long of at most two digits, whose value
// fits 32 bits; for "f" a float or an int; for "S" a str; anything for "O" — all of exactly
// those types, never a subclass (bool). That gives the parser's values in a fraction of its
// time. Everything else, and every error, goes to PyArg_ParseTuple itself, so messages,
// warnings and exceptions stay the interpreter's own.
#pragma once

#include <cstdint>

#include "host/cpython/api.h"
#include "host/method.h"
#include "host/cpython/layout.h"

namespace plexo::cpython {

using plexo::max_arguments;  // the method table's, host/method.h

// What PyArg_ParseTuple writes for one format character: int ("i"), float ("f") or a
// borrowed object ("O", "S").
union arg_slot {
    int i;
    float f;
    PyObject* o;
};

// A format as the fast path reads it, made once per method row.
struct arg_format {
    const char* text = nullptr;  // the PyArg_ParseTuple format; null: arguments not parsed
    // Only "i", "f", "O", "S", at most one "|" and max_arguments items before ":" or ";",
    // and the loaded library has the layouts of layout.h.
    bool fast = false;
    bool all_int = false;        // every item is "i"
    int8_t min = 0;              // items before "|"
    int8_t max = 0;              // all items
    char kind[max_arguments] = {};
};

// Call once the interpreter has started (the fast path depends on layout_matches()).
arg_format compile_format(const char* format);

// Fills slots[0 .. items) when every item can be read without the interpreter; false
// (slots partly written) when the call must go to PyArg_ParseTuple. Never sets an error.
bool parse_fast(const arg_format& f, PyObject* args, arg_slot* slots);

// The fast path when it applies, else PyArg_ParseTuple with the same slots. False with the
// interpreter's error set when the arguments do not match.
bool parse_arguments(const arg_format& f, PyObject* args, arg_slot* slots);

// For a row with a direct form (only "i" and at most one "S", nothing optional): the same
// parse with the values written where the direct form reads them, each "i" to numbers[k]
// and the "S" object (borrowed) to *text.
bool parse_direct(const arg_format& f, PyObject* args, int* numbers, PyObject** text);

// On by default; tests turn it off to run every call through PyArg_ParseTuple alone (and
// list elements through PyList_GetItem and the number conversions).
extern bool fast_paths;

// fast_paths, and the loaded library has the layouts of layout.h.
bool fast_paths_on();

}  // namespace plexo::cpython
