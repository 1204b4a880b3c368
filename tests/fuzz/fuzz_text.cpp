// fuzz_text.cpp
// Text layout with random texts, widths and fonts: a well-formed font file of random glyph
// rectangles, then output and measurement of a random text at random widths. Layout must
// always make progress and stay inside the frame and the atlas.
#include "fuzz_engine.h"
#include "fuzz_input.h"
#include "text2d/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plexo_fuzz::engine_once();
    plexo_fuzz::scene_of(200, 120);
    plexo_fuzz::input in(data, size);

    const int slot = in.below(plexo::font_count);
    const uint8_t n = in.take<uint8_t>();
    std::string file(1, static_cast<char>(n));
    file += in.bytes(6u * n);
    file.resize(1 + 6u * n, '\0');
    const uint8_t rows = in.below(40);
    file += static_cast<char>(rows);
    file += std::string(256u * rows, '\x40');
    plexo_fuzz::write_file("t.fnt", file);
    plexo::fnt_init(slot, "t.fnt");

    const int32_t mw = in.in_range(-10, 300), wmax = in.in_range(-10, 300);
    const int32_t x = in.in_range(-50, 250), y = in.in_range(-50, 150);
    const std::string text = in.bytes(in.below(300));
    plexo::fnt_parout(slot, mw, x, y, 0x00FFFFFF, 0, text);
    plexo::fnt_parsize(slot, wmax, text);
    plexo::fnt_textout(slot, x, y, 0x0000FF00, 0, text);
    plexo::fnt_textsize(slot, text);
    return 0;
}
