// glyph_render.cpp
// Renders the glyphs of a code range with FreeType's anti-aliased rasteriser.
#include "tools/mkfont/glyph_render.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace mkfont {

namespace {

std::string ft_reason(FT_Error e) {
    const char* s = FT_Error_String(e);  // null unless FreeType was built with error strings
    return s ? s : "FreeType error " + std::to_string(e);
}

struct library_holder {
    FT_Library lib = nullptr;
    FT_Face face = nullptr;
    ~library_holder() {
        if (face) FT_Done_Face(face);
        if (lib) FT_Done_FreeType(lib);
    }
};

FT_Int32 load_flags(hinting h) {
    switch (h) {
    case hinting::light: return FT_LOAD_TARGET_LIGHT;
    case hinting::none: return FT_LOAD_NO_HINTING;
    default: return FT_LOAD_TARGET_NORMAL;
    }
}

}  // namespace

bool render_glyphs(const render_request& rq, rendered_font& out, std::string& error) {
    out = rendered_font{};
    library_holder ft;
    FT_Error e = FT_Init_FreeType(&ft.lib);
    if (e) {
        error = "cannot start FreeType: " + ft_reason(e);
        return false;
    }
    e = FT_New_Face(ft.lib, rq.font_path.c_str(), rq.face_index, &ft.face);
    if (e) {
        error = rq.font_path + ": cannot open the font: " + ft_reason(e);
        return false;
    }
    if (FT_Select_Charmap(ft.face, FT_ENCODING_UNICODE) != 0) {
        error = rq.font_path + ": the font has no Unicode character map";
        return false;
    }
    e = FT_Set_Pixel_Sizes(ft.face, 0, FT_UInt(rq.pixel_size));
    if (e) {
        error = rq.font_path + ": cannot set a size of " + std::to_string(rq.pixel_size) +
                " pixels: " + ft_reason(e);
        return false;
    }
    out.family = std::string(ft.face->family_name ? ft.face->family_name : "?") + " " +
                 (ft.face->style_name ? ft.face->style_name : "");
    const FT_Size_Metrics& m = ft.face->size->metrics;
    out.ascent = int((m.ascender + 63) >> 6);
    out.descent = int((-m.descender + 63) >> 6);

    for (int code = rq.first; code <= rq.last; ++code) {
        const FT_UInt index = FT_Get_Char_Index(ft.face, FT_ULong(code));
        if (index == 0) {
            out.missing.push_back(code);
            continue;
        }
        e = FT_Load_Glyph(ft.face, index, load_flags(rq.hints));
        if (!e) e = FT_Render_Glyph(ft.face->glyph, FT_RENDER_MODE_NORMAL);
        if (e) {
            error = "cannot render character " + std::to_string(code) + ": " + ft_reason(e);
            return false;
        }
        const FT_GlyphSlot slot = ft.face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        if (bm.pixel_mode != FT_PIXEL_MODE_GRAY && bm.rows > 0 && bm.width > 0) {
            error = "character " + std::to_string(code) + " did not render to 8-bit coverage";
            return false;
        }
        glyph_bitmap g;
        g.code = code;
        g.advance = int((slot->advance.x + 32) >> 6);
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = int(bm.width);
        g.rows = int(bm.rows);
        g.coverage.resize(size_t(g.width) * g.rows);
        for (int y = 0; y < g.rows; ++y)
            for (int x = 0; x < g.width; ++x)
                g.coverage[size_t(y) * g.width + x] = bm.buffer[y * bm.pitch + x];
        out.glyphs.push_back(std::move(g));
    }
    return true;
}

}  // namespace mkfont
