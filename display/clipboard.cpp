// clipboard.cpp
// Script bytes to and from the system's UTF-8 clipboard. Without a clipboard (no display
// to reach) text put there is lost and reading gives the empty text.
#include "display/clipboard.h"

#include <string_view>

#include "display/latin1.h"
#include "display/platform.h"

namespace plexo {

namespace {

std::string_view up_to_zero(std::string_view s) { return s.substr(0, s.find('\0')); }

}  // namespace

void clipboard_put(const std::string& bytes) {
    display_platform().clipboard_put(latin1_to_utf8(up_to_zero(bytes)));
}

std::string clipboard_get() {
    const std::string text = display_platform().clipboard_get();
    return utf8_to_latin1(up_to_zero(text));
}

}  // namespace plexo
