// main.cpp
// plexo: the designed start-up (start_up.h) over CPython 2.7, loaded at run time.
#include "host/interpreter.h"
#include "host/start_up.h"

namespace {
plexo::interpreter_load load_default_cpython2() {
    return plexo::load_cpython2(plexo::default_interpreter_libraries);
}
}  // namespace

int main(int argc, char** argv) {
    return plexo::run_program(argc, argv, load_default_cpython2, "plexo", "CPython 2.7");
}
