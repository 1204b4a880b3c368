// png_preview.h
// The atlas as a greyscale PNG, as the font file stores it (dark ink on a light ground).
#pragma once

#include <string>

#include "tools/mkfont/font_pack.h"

namespace mkfont {

// False with a reason in `error` when the file cannot be written.
bool write_preview(const std::string& path, const packed_font& font, std::string& error);

}  // namespace mkfont
