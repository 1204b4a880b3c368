// embed.h
// The CPython 3 interpreter of plexo3 (linked, so its load cannot fail).
#pragma once

#include "host/interpreter.h"

namespace plexo::cpython3 {

interpreter_load load_cpython3();

}  // namespace plexo::cpython3
