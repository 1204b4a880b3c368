// program_info.h
// `--help` and `--version`: answered when one of them is the program's only argument (a
// script of that name is unthinkable); every other first argument names the script.
#pragma once

namespace plexo {

// Prints the answer on standard output and returns true when argv is exactly
// {program, "--help"} or {program, "--version"}; otherwise prints nothing and returns false.
// `program` is the name the text shows ("plexo", "plexo3"); `interpreter` the Python it runs.
bool answer_info_option(int argc, char** argv, const char* program, const char* interpreter);

}  // namespace plexo
