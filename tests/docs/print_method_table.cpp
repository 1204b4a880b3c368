// print_method_table.cpp
// Prints the method table of host/methods.cpp, one row a line: number, name, documentation
// text and argument format ("none" when the arguments are not parsed), separated by tabs.
// check_method_tables.py holds the copies of the table in the docs and the tests to it.
#include <cstdio>

#include "host/methods.h"

int main() {
    int number = 0;
    for (const plexo::method_def& m : plexo::plexo_method_table())
        std::printf("%d\t%s\t%s\t%s\n", ++number, m.name, m.doc, m.format ? m.format : "none");
    return 0;
}
