// clipboard.cpp
// Script bytes to and from the system's UTF-8 clipboard. Without a clipboard (no display
// to reach) text put there is lost and reading gives the empty text.
#include "display/clipboard.h"

#include <string_view>

#include "core/error.h"
#include "display/latin1.h"
#include "display/platform.h"

namespace plexo {

namespace {

std::string_view up_to_zero(std::string_view s) { return s.substr(0, s.find('\0')); }

}  // namespace

void clipboard_put(const std::string& bytes) {
    platform& p = display_platform();
    const std::string text = latin1_to_utf8(up_to_zero(bytes));
    // On X the text goes to the server in one request, which the server refuses (BadLength)
    // past its request size: refused here, where the script can be told.
    const size_t limit = p.clipboard_limit();
    if (limit != 0 && text.size() > limit)
        raise_error(error_kind::value_error,
                    "toclipboard: the text takes " + std::to_string(text.size()) +
                        " bytes in UTF-8 (bytes 0x80-0xFF take two); this display's clipboard "
                        "carries at most " + std::to_string(limit));
    p.clipboard_put(text);
}

std::string clipboard_get() {
    const std::string text = display_platform().clipboard_get();
    return utf8_to_latin1(up_to_zero(text));
}

}  // namespace plexo
