// fuzz_font.cpp
// Font files of any content: the loader must stay silent and leave a slot whose glyphs,
// drawn and laid out, never touch memory outside the atlas or the frame.
#include "fuzz_engine.h"
#include "fuzz_input.h"
#include "text2d/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plexo_fuzz::engine_once();
    plexo_fuzz::scene_of(320, 240);
    plexo_fuzz::write_file("f.fnt", std::string(reinterpret_cast<const char*>(data), size));
    plexo::fnt_init(3, "f.fnt");

    const plexo::tfont& font = plexo::font_table[3];
    std::string all(256, '\0');
    for (int c = 0; c < 256; ++c) all[c] = static_cast<char>(c);
    plexo::glyph_run(font, 40, 30, 0x00FFFFFF, all, 256);
    plexo::glyph_run(font, -100, 200, 0x00FF8040, all, 256);
    plexo::measure_text(font, all);
    plexo::paragraph_out(font, 120, 0, 0, 0x00FFFFFF, all);
    plexo::measure_paragraph(font, all, 60);
    return 0;
}
