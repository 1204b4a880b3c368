// golden_frame.h
// Golden frames kept as text, so that no binary is committed: a header, a palette of the
// frame's colours with a code each, and one line of codes per pixel row. Codes are one
// character of [A-Za-z0-9] while the frame has at most 62 colours, two beyond that.
//
//   plexo golden frame 32 x 24
//   # any number of comment lines
//   colours 3
//   A 00123456
//   B 00ffffff
//   C 00ff00ff
//   AAAABBBB...    (24 rows of 32 codes)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plexo_test {

struct frame_image {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;  // row-major, the frame buffer's 0x00RRGGBB words
};

// The text of a golden file for the frame; `about` becomes its comment lines.
std::string golden_text(const frame_image& frame, const std::string& about);
// Reads a golden file's text; false with a reason when it is not one.
bool golden_parse(const std::string& text, frame_image& out, std::string& reason);

// Pixels that differ between two frames of the same size (all of them when the sizes differ).
int64_t golden_differences(const frame_image& expected, const frame_image& actual);
// Writes NAME-expected.png, NAME-actual.png and NAME-diff.png (the expected frame dimmed,
// differing pixels red) into folder; returns where they went, or why they could not be written.
std::string golden_write_failure(const std::string& folder, const std::string& name,
                                 const frame_image& expected, const frame_image& actual);

}  // namespace plexo_test
