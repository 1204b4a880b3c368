// latin1.cpp
// Latin-1 <-> UTF-8 for the text that crosses to the system.
#include "display/latin1.h"

namespace plexo {

std::string latin1_to_utf8(std::string_view bytes) {
    std::string out;
    // Every byte from 0x80 up takes two bytes in UTF-8, so twice the input length is the upper
    // bound.
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += c;
        } else {
            // The top two bits go into the lead byte and the low six into the continuation byte:
            // 0xE9 becomes 0xC3 0xA9.
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return out;
}

size_t next_code_point(std::string_view s, size_t pos, char32_t& code_point) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b0 = byte(pos);
    // Set first, so that every early return below reports a malformed byte and consumes just that
    // one. pos must be inside s.
    code_point = 0xFFFD;
    if (b0 < 0x80) {
        code_point = b0;
        return pos + 1;
    }
    int length = 0;
    char32_t cp = 0;
    char32_t lowest = 0;
    // 0xC0 and 0xC1 are left out because they could only start overlong forms.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2, cp = b0 & 0x1F, lowest = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3, cp = b0 & 0x0F, lowest = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4, cp = b0 & 0x07, lowest = 0x10000;
    } else {
        return pos + 1;
    }
    // A sequence cut off by the end of s stops here, before the loop can read past it.
    if (pos + length > s.size())
        return pos + 1;
    for (int i = 1; i < length; ++i) {
        const unsigned char b = byte(pos + i);
        if ((b & 0xC0) != 0x80)
            return pos + 1;
        cp = (cp << 6) | (b & 0x3F);
    }
    // lowest catches overlong forms the lead byte lets through: 0xE0 0x80 0x80 decodes to 0, below
    // 0x800.
    if (cp < lowest || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return pos + 1;
    code_point = cp;
    return pos + length;
}

std::string utf8_to_latin1(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    // Each call advances pos by at least one, so malformed input still ends the loop.
    for (size_t pos = 0; pos < utf8.size();) {
        char32_t cp = 0;
        pos = next_code_point(utf8, pos, cp);
        out += latin1_byte(cp);
    }
    return out;
}

}  // namespace plexo
