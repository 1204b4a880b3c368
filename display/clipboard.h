// clipboard.h
// Plain 8-bit text on the system clipboard. Bytes 0x80-0xFF are Latin-1; characters
// Latin-1 cannot hold come back as "?". Text is cut at its first zero byte.
#pragma once

#include <string>

namespace plexo {

// ValueError naming toclipboard when the display cannot carry the text.
void clipboard_put(const std::string& bytes);
std::string clipboard_get();  // empty when there is no text or no clipboard

}  // namespace plexo
