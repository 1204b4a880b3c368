// frames.h
// plexo-check's comparison of captured frames with the expected ones: a folder of
// frame-NNNNNN.png files, or a digest file with one line a frame:
//
//   plexo-frames 1
//   frame-000001.png 640x480 crc32 1c291ca3
//
// (CRC-32 of the frame's R, G, B bytes, row after row.) A digest file is small enough to
// commit; a folder of PNG files also says which pixel differs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/image.h"

namespace plexo::check {

constexpr const char* digest_version_line = "plexo-frames 1";

struct frame_digest {
    std::string name;  // frame-NNNNNN.png
    int32_t width = 0;
    int32_t height = 0;
    uint32_t crc = 0;
};

// The frame-*.png names in a folder, sorted.
std::vector<std::string> frame_files(const std::string& folder);

uint32_t frame_crc(const image& img);  // over the R, G, B bytes
bool read_digests(const std::string& path, std::vector<frame_digest>& out, std::string& reason);
bool write_digests(const std::string& path, const std::vector<frame_digest>& digests, std::string& reason);

// The result of a comparison: empty `failure` when every frame matched.
struct outcome {
    int frames = 0;        // frames compared
    std::string failure;   // what differs first, for a person
};

// Captured folder against a folder of expected PNG files. On the first frame whose pixels
// differ, names the frame and its first differing pixel and writes `diff_path`: the
// expected picture dimmed, with the differing pixels in full magenta.
outcome compare_folders(const std::string& captured, const std::string& expected, const std::string& diff_path);
// Captured folder against a digest file.
outcome compare_digests(const std::string& captured, const std::vector<frame_digest>& expected);

}  // namespace plexo::check
