// main.cpp
// plexo3: the designed start-up (start_up.h) over CPython 3.
#include "host/cpython3/embed.h"
#include "host/start_up.h"

int main(int argc, char** argv) {
    return plexo::run_program(argc, argv, plexo::cpython3::load_cpython3, "plexo3", "CPython 3");
}
