// latin1.h
// Scripts exchange bytes; the system's text interfaces (clipboard, window title, typed
// text) speak UTF-8. Bytes are Latin-1 on the way out; on the way in, characters that
// Latin-1 cannot hold, and malformed sequences, become "?".
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace plexo {

std::string latin1_to_utf8(std::string_view bytes);
std::string utf8_to_latin1(std::string_view utf8);

// Decodes the character at utf8[pos] into code_point and returns the position after it.
// A byte that cannot start or continue a well-formed character (overlong forms and
// surrogates included) is consumed alone and yields U+FFFD.
size_t next_code_point(std::string_view utf8, size_t pos, char32_t& code_point);

// The byte a character becomes: itself up to U+00FF, else '?'.
inline char latin1_byte(char32_t code_point) {
    return code_point <= 0xFF ? static_cast<char>(code_point) : '?';
}

}  // namespace plexo
