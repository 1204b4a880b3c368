// png_preview.cpp
// Writes the atlas preview through core's PNG writer, as an 8-bit grey picture.
#include "tools/mkfont/png_preview.h"

#include "core/image.h"

namespace mkfont {

bool write_preview(const std::string& path, const packed_font& font, std::string& error) {
    // An empty atlas still gets a picture: one light row.
    const int rows = font.rows > 0 ? font.rows : 1;
    plexo::image img{256, rows, std::vector<uint32_t>(size_t(256) * rows, 255)};
    for (size_t i = 0; i < font.atlas.size(); ++i) img.texels[i] = uint32_t(255 - font.atlas[i]);
    std::string reason;
    if (plexo::image_save_png(path, img, reason, plexo::png_kind::grey)) return true;
    error = path + ": cannot write the preview: " + reason;
    return false;
}

}  // namespace mkfont
