// error.h
// Errors that engine code raises towards the script. host/ turns them into Python
// exceptions at the boundary; nothing else in the engine knows about the interpreter.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace plexo {

enum class error_kind {
    value_error,    // a value outside the model's range (ValueError)
    type_error,     // an argument of the wrong kind (TypeError)
    io_error,       // a file that exists but cannot be read or decoded (IOError)
    runtime_error,  // a method called in the wrong state, e.g. before init_plexo (RuntimeError)
    pending,        // the interpreter already holds an error (set by a host-side reader)
};

struct script_error : std::runtime_error {
    error_kind kind;
    script_error(error_kind k, const std::string& message) : std::runtime_error(message), kind(k) {}
};

[[noreturn]] inline void raise_error(error_kind kind, const std::string& message) {
    throw script_error(kind, message);
}

// The ValueError of check_range, out of line: the test stays a compare in every caller.
[[noreturn, gnu::cold, gnu::noinline]] inline void range_error(const char* method, const char* arg, int64_t v,
                                                                int64_t lo, int64_t hi) {
    raise_error(error_kind::value_error, std::string(method) + ": " + arg + " must be in " + std::to_string(lo) +
                                             ".." + std::to_string(hi) + ", got " + std::to_string(v));
}

// ValueError "<method>: <arg> must be in <lo>..<hi>, got <v>" unless lo <= v <= hi.
inline void check_range(const char* method, const char* arg, int64_t v, int64_t lo, int64_t hi) {
    if (v < lo || v > hi) [[unlikely]]
        range_error(method, arg, v, lo, hi);
}

}  // namespace plexo
