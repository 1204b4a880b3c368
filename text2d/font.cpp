// font.cpp
// The font slots and the font file loader.
//
// File layout (single unsigned bytes, no header): N; N records of code, u, v, w, h, xoff + 64;
// R; R rows of 256 bytes holding 255 - coverage. Bytes after the atlas are not read.
//
// A load reads and checks the whole file before it touches the slot, so a missing, short or
// unreadable file leaves the slot exactly as it was. Glyph rectangles are kept as the file
// gives them (they are the font's metrics); rows that reach past the atlas are skipped by the
// font routine, which only reads what the atlas designation covers.
#include "text2d/font.h"

#include <cstdint>
#include <vector>

#include "core/error.h"
#include "core/files.h"
#include "core/paths.h"
#include "core/pool.h"
#include "core/vary.h"
#include "shading/registry.h"

namespace plexo {

tfont font_table[font_count];

namespace {

constexpr size_t max_font_file = 2 + 6 * 255 + 256 * 255;  // the largest file that is read

// The first max_font_file bytes of the file (the rest is never read) when it is a regular
// file that can be read; a pipe, a device or a folder is not opened for reading at all.
read_status read_font_file(const std::string& path, std::vector<uint8_t>& bytes) {
    std::string data, reason;
    const read_status status = read_regular_file_start(resolve_path(path), max_font_file, data, reason);
    bytes.assign(data.begin(), data.end());
    return status;
}

void register_atlas(int32_t slot, const tfont& font) {
    designate_block(font_designation(slot), font.atlas, int64_t{256} * font.atlas_rows, 256, font.atlas_rows);
}

}  // namespace

uint32_t font_designation(int32_t slot) {
    if (slot < 0 || slot >= font_count) return PLEXO_DESIG_NONE;
    return PLEXO_DESIG_FONT0 + static_cast<uint32_t>(slot);
}

int32_t font_slot_of(const tfont& font) {
    for (int32_t i = 0; i < font_count; ++i)
        if (&font == &font_table[i]) return i;
    return -1;
}

bool load_font(int32_t slot, const std::string& path) {
    if (slot < 0 || slot >= font_count) return true;
    std::vector<uint8_t> file;
    const read_status status = read_font_file(path, file);
    if (status != read_status::ok || file.empty()) return status != read_status::missing;

    const size_t n = file[0];
    const size_t rows_at = 1 + 6 * n;
    if (file.size() <= rows_at) return true;
    const int32_t rows = file[rows_at];
    const size_t atlas_at = rows_at + 1;
    const size_t atlas_bytes = size_t{256} * static_cast<size_t>(rows);
    if (file.size() < atlas_at + atlas_bytes) return true;

    // The new atlas is complete before the old one goes, so a failing allocation changes nothing.
    uint8_t* atlas = nullptr;
    pool_alloc_frame(atlas, 64, rows);
    for (size_t i = 0; i < atlas_bytes; ++i) atlas[i] = static_cast<uint8_t>(255 - file[atlas_at + i]);

    tfont& font = font_table[slot];
    designation_clear(font_designation(slot));
    pool_free(font.atlas);
    font.atlas = atlas;
    font.atlas_rows = rows;
    register_atlas(slot, font);

    // Only the present flags are cleared: the other fields of absent glyphs keep their values,
    // so metrics read from an absent 105 or 106 come from an earlier font in this slot.
    for (tglyph& g : font.glyphs) g.present = 0;
    for (size_t r = 0; r < n; ++r) {
        const uint8_t* rec = &file[1 + 6 * r];
        tglyph& g = font.glyphs[rec[0]];
        g.u = rec[1];
        g.v = rec[2];
        g.w = rec[3];
        g.h = rec[4];
        g.xoff = int32_t{rec[5]} - 64;
        g.present = 1;
    }
    return true;
}

void font_table_release() {
    for (int32_t i = 0; i < font_count; ++i) {
        designation_clear(font_designation(i));
        pool_free(font_table[i].atlas);
        font_table[i] = tfont{};
    }
}

void fnt_init(int32_t ifnt, const std::string& name) {
    check_range("fnt_init", "ifnt", ifnt, 0, font_count - 1);
    check_file_name("fnt_init", "fn", name);
    if (!load_font(ifnt, name)) hint_missing_file("fnt_init", name);
    font_table[ifnt].shader = shader_font_routine();
}

}  // namespace plexo
