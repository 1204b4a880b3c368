// number_list.h
// A list of numbers that a script handed to a method, read element by element. The engine
// reads it; the interpreter bindings implement it over their own list objects.
#pragma once

#include <cstdint>
#include <string>

#include "core/error.h"

namespace plexo {

// Thrown by a number_list reader for an item that is a number it cannot hold in the form
// asked for: nan, an infinity or a value beyond 64 bits read as a whole number, or a whole
// number beyond a double's range read as a number. No interpreter error is left set; the
// drawing method turns it into the ValueError of an out-of-range item. `text` is the
// item's str() form.
struct number_out_of_range {
    std::string text;
};

// The bindings' readers throw script_error(error_kind::pending), with the interpreter's
// error already set, when an element cannot be read (an index outside the list, an item
// that is not a number), and number_out_of_range for a number they cannot hold.
struct number_list {
    virtual ~number_list() = default;
    // False when the script's argument is not a list at all; then nothing else is read.
    virtual bool is_list() { return true; }
    virtual int64_t length() = 0;
    virtual double number(int64_t index) = 0;    // PyFloat_AsDouble semantics
    virtual int64_t integer(int64_t index) = 0;  // PyInt_AsLong semantics
};

// TypeError "<method>: <arg> must be a list" unless it is one.
inline void require_list(const char* method, const char* arg, number_list& list) {
    if (!list.is_list()) raise_error(error_kind::type_error, std::string(method) + ": " + arg + " must be a list");
}

}  // namespace plexo
