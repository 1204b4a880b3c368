// launch.h
// The statement that starts the script: execfile('<file>').
#pragma once

#include <string>

namespace plexo {

// A Python 2 str literal in single quotes that denotes exactly `bytes`: the backslash, the
// quote and every byte outside printable ASCII (newlines included) are escaped, so no
// file name can change what the statement does.
std::string python_string_literal(const std::string& bytes);

// "execfile('main.py')" for the default script; the same statement naming `script` otherwise.
std::string launch_statement(const std::string& script);

}  // namespace plexo
