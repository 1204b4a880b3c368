// start_up.h
// The designed start-up that plexo (CPython 2.7) and plexo3 (CPython 3) share: module
// start-up, the main program (decimal separator, module name, working directory, the
// interpreter and its module, the launch), the exit status and the tear-down.
#pragma once

#include "host/interpreter.h"

namespace plexo {

// Engine, display and script bindings in their start-up order; the reverse. The extension
// module (plexo.abi3.so) uses these two as well.
void modules_start();
void modules_stop();

// The whole program: returns the exit status of a script that returns (0) or fails (1);
// SystemExit and a closed window end the process on their own. `program` and
// `interpreter` name it in the answers to --help and --version (program_info.h).
int run_program(int argc, char** argv, interpreter_loader load, const char* program,
                const char* interpreter);

}  // namespace plexo
