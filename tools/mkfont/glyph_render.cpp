// glyph_render.cpp
// Renders the glyphs of a code range with FreeType's anti-aliased rasteriser.
#include "tools/mkfont/glyph_render.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace mkfont {

namespace {

// Gives a FreeType status as text. Without a string from the library the number stands in, so a
// message still identifies the failure.
std::string ft_reason(FT_Error e) {
    const char* s = FT_Error_String(e);  // null unless FreeType was built with error strings
    return s ? s : "FreeType error " + std::to_string(e);
}

// Owns the FreeType handles so that every return from render_glyphs releases them. Both start
// null, so an early failure frees only what was made. The face goes first, because
// FT_Done_FreeType also destroys the library's remaining faces and a later FT_Done_Face would act
// on freed memory.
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

// Windows-1252 at 0x80-0x9F; 0 where the code page has no character.
constexpr uint16_t cp1252_high[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 0x88
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 0x98
};

}  // namespace

uint32_t code_point(encoding enc, int code) {
    // The table has one entry for each of these 32 codes: 0x85 reads entry 5, which is 0x2026.
    // Codes outside the range are their own code points in both encodings.
    if (enc == encoding::cp1252 && code >= 0x80 && code <= 0x9F)
        return cp1252_high[code - 0x80];
    return uint32_t(code);
}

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
    // Glyphs are looked up by Unicode code point below, so a face without such a map is refused
    // here.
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
    // FreeType gives these metrics in 1/64 pixel; adding 63 before the shift rounds up to whole
    // pixels. An ascender of 976 (15.25 pixels) gives 1039 >> 6 = 16. The descender is negative
    // below the baseline, hence the sign change.
    out.ascent = int((m.ascender + 63) >> 6);
    out.descent = int((-m.descender + 63) >> 6);

    for (int code = 0; code < 256; ++code) {
        if (!rq.codes.test(size_t(code)))
            continue;
        const uint32_t character = code_point(rq.enc, code);
        // Character 0 is looked up only for code 0 itself. For any other code it means that the
        // code page has no character there, as with 0x81 in cp1252, and the code counts as
        // missing.
        const FT_UInt index =
            code == 0 || character != 0 ? FT_Get_Char_Index(ft.face, FT_ULong(character)) : 0;
        if (index == 0) {
            out.missing.push_back(code);
            continue;
        }
        // The face has a single glyph slot that the next load overwrites, so the metrics and
        // pixels are copied out before the loop goes on.
        e = FT_Load_Glyph(ft.face, index, load_flags(rq.hints));
        if (!e) e = FT_Render_Glyph(ft.face->glyph, FT_RENDER_MODE_NORMAL);
        if (e) {
            error = "cannot render character " + std::to_string(code) + ": " + ft_reason(e);
            return false;
        }
        const FT_GlyphSlot slot = ft.face->glyph;
        const FT_Bitmap& bm = slot->bitmap;
        // A blank glyph such as a space may have an empty bitmap, whose pixel mode does not
        // matter.
        if (bm.pixel_mode != FT_PIXEL_MODE_GRAY && bm.rows > 0 && bm.width > 0) {
            error = "character " + std::to_string(code) + " did not render to 8-bit coverage";
            return false;
        }
        glyph_bitmap g;
        g.code = code;
        // Rounds to the nearest pixel: 608 (9.5 pixels) gives 640 >> 6 = 10.
        g.advance = int((slot->advance.x + 32) >> 6);
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = int(bm.width);
        g.rows = int(bm.rows);
        g.coverage.resize(size_t(g.width) * g.rows);
        // Rows in FreeType's buffer are pitch bytes apart, which can be more than the width; the
        // copy drops that padding.
        for (int y = 0; y < g.rows; ++y)
            for (int x = 0; x < g.width; ++x)
                g.coverage[size_t(y) * g.width + x] = bm.buffer[y * bm.pitch + x];
        out.glyphs.push_back(std::move(g));
    }
    return true;
}

}  // namespace mkfont
