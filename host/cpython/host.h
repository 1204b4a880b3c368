// host.h
// The CPython 2.7 implementation of interpreter_host, over the entry points in `py`.
#pragma once

#include <memory>

#include "host/interpreter.h"

namespace plexo::cpython {

// Call only after the entry points have been resolved.
std::unique_ptr<interpreter_host> make_cpython_host();

}  // namespace plexo::cpython
