// launch.cpp
#include "host/launch.h"

namespace plexo {

std::string python_string_literal(const std::string& bytes) {
    static const char hex[] = "0123456789abcdef";
    std::string out = "'";
    // Unsigned, so that a byte such as 0xE9 indexes hex at 14 and 9; a negative char would index
    // before the table.
    for (unsigned char c : bytes) {
        if (c == '\\' || c == '\'') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            // Python 2 reads exactly two digits after \x, so a newline followed by "1" gives \x0a1
            // and still reads back as two bytes.
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    out += '\'';
    return out;
}

std::string launch_statement(const std::string& script) {
    return "execfile(" + python_string_literal(script) + ")";
}

}  // namespace plexo
