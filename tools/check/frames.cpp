// frames.cpp
#include "tools/check/frames.h"

#include <zlib.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>


namespace plexo::check {

namespace {

// Compares captured frames with expected ones, either pixel by pixel against a second folder or by
// size and CRC-32 against a digest list. Both comparisons first require the two name lists to
// agree, then decode the frames in name order and return at the first mismatch, with its text in
// `failure`. The name check uses binary searches, so it depends on the sorting done in frame_files
// and read_digests. write_digests produces the text that read_digests accepts.
std::string hex_colour(uint32_t c) {
    char s[8];
    std::snprintf(s, sizeof s, "#%06x", c & 0xFFFFFFu);
    return s;
}

bool load(const std::string& path, image& img, std::string& failure) {
    std::string reason;
    if (image_decode(image_format::png, path, img, reason)) return true;
    failure = "cannot read " + path + ": " + reason;
    return false;
}

// The set of names on both sides must be the same.
bool same_names(const std::vector<std::string>& captured, const std::vector<std::string>& expected,
                std::string& failure) {
    // Missing names are looked for before extra ones, so a replay that stopped early is reported
    // as too short even if it also captured an unexpected name.
    for (const std::string& name : expected)
        if (!std::binary_search(captured.begin(), captured.end(), name)) {
            failure = "the replay captured no " + name + " (it captured " + std::to_string(captured.size()) +
                      " frames): it presented fewer frames than expected";
            return false;
        }
    for (const std::string& name : captured)
        if (!std::binary_search(expected.begin(), expected.end(), name)) {
            failure = "the replay captured " + name + ", which is not expected";
            return false;
        }
    return true;
}

}  // namespace

std::vector<std::string> frame_files(const std::string& folder) {
    std::vector<std::string> names;
    // With an error_code, a folder that cannot be opened gives an empty list instead of an
    // exception; callers have to treat "no names" as a case of its own.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("frame-") && name.ends_with(".png")) names.push_back(name);
    }
    // Directory iteration has no defined order. same_names needs sorted lists, and with
    // zero-padded numbers this is frame order too.
    std::sort(names.begin(), names.end());
    return names;
}

// The size is not part of the value: a 2x3 and a 3x2 picture with the same bytes in sequence get
// the same CRC, which is why a digest also keeps width and height. The top byte of a texel is left
// out as well.
uint32_t frame_crc(const image& img) {
    uLong crc = crc32(0L, Z_NULL, 0);
    std::vector<Bytef> row(static_cast<size_t>(img.width) * 3);
    for (int32_t y = 0; y < img.height; ++y) {
        for (int32_t x = 0; x < img.width; ++x) {
            const uint32_t t = img.texels[static_cast<size_t>(y) * img.width + x];
            // Puts the bytes in R, G, B order whatever the machine: 0x112233 becomes 11 22 33.
            row[3 * x] = Bytef(t >> 16), row[3 * x + 1] = Bytef(t >> 8), row[3 * x + 2] = Bytef(t);
        }
        // crc32 continues from the value passed in, so feeding it row by row gives the same result
        // as one pass over the whole picture.
        crc = crc32(crc, row.data(), static_cast<uInt>(row.size()));
    }
    return static_cast<uint32_t>(crc);
}

bool read_digests(const std::string& path, std::vector<frame_digest>& out, std::string& reason) {
    out.clear();
    std::ifstream in(path);
    if (!in) {
        reason = "cannot read " + path;
        return false;
    }
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // getline removes only the newline. A file with CRLF ends would otherwise fail both the
        // version comparison and the length check below.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (number == 1) {
            if (line != digest_version_line) {
                reason = path + " line 1 is not \"" + std::string(digest_version_line) + "\"";
                return false;
            }
            continue;
        }
        if (line.empty() || line[0] == '#') continue;
        frame_digest d;
        char name[64] = {};
        char kind[8] = {};
        unsigned crc = 0;
        int used = 0;
        // The widths keep `name` and `kind` inside their buffers with room for the terminator. %n
        // is not counted in the 5; it stores how far the scan got, so a line with anything after
        // the eight hex digits has `used` below its length and is refused.
        if (std::sscanf(line.c_str(), "%63s %dx%d %7s %8x%n", name, &d.width, &d.height, kind, &crc, &used) != 5 ||
            used != static_cast<int>(line.size()) || std::string(kind) != "crc32") {
            reason = path + " line " + std::to_string(number) + " is not \"frame-NNNNNN.png WxH crc32 HEX\"";
            return false;
        }
        d.name = name;
        d.crc = crc;
        out.push_back(d);
    }
    // No line was read at all. A file with just the version line passes and gives an empty list.
    if (number == 0) {
        reason = path + " is empty";
        return false;
    }
    // The lines may stand in any order in the file; compare_digests hands the names to same_names,
    // which needs them sorted.
    std::sort(out.begin(), out.end(), [](const frame_digest& a, const frame_digest& b) { return a.name < b.name; });
    return true;
}

bool write_digests(const std::string& path, const std::vector<frame_digest>& digests, std::string& reason) {
    // The text goes to a neighbouring file that is renamed over the target at the end, so a failed
    // write leaves an existing digest file as it was. The inner block closes the stream before the
    // rename.
    const std::string part = path + ".part";
    {
        std::ofstream out(part);
        out << digest_version_line << "\n";
        for (const frame_digest& d : digests) {
            char crc[9];
            std::snprintf(crc, sizeof crc, "%08x", d.crc);
            out << d.name << ' ' << d.width << 'x' << d.height << " crc32 " << crc << "\n";
        }
        if (!out.flush()) {
            reason = "cannot write " + path;
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(part, path, ec);
    if (ec) reason = "cannot write " + path + ": " + ec.message();
    return !ec;
}

outcome compare_folders(const std::string& captured, const std::string& expected, const std::string& diff_path) {
    outcome r;
    const std::vector<std::string> got = frame_files(captured), want = frame_files(expected);
    // Without this test, an empty expected folder and an empty capture would have equal name lists
    // and count as a match of zero frames.
    if (want.empty()) {
        r.failure = expected + " holds no frame-NNNNNN.png files";
        return r;
    }
    if (!same_names(got, want, r.failure)) return r;
    for (const std::string& name : want) {
        image a, b;
        if (!load(expected + "/" + name, a, r.failure) || !load(captured + "/" + name, b, r.failure)) return r;
        // Counted before the comparison, so on a mismatch the number includes the frame that
        // differs.
        ++r.frames;
        if (a.width != b.width || a.height != b.height) {
            r.failure = name + " is " + std::to_string(b.width) + "x" + std::to_string(b.height) + ", expected " +
                        std::to_string(a.width) + "x" + std::to_string(a.height);
            return r;
        }
        // The texel count serves as "no difference yet" for `first`, since no valid index reaches
        // it.
        size_t first = a.texels.size(), count = 0;
        image diff;
        diff.width = a.width;
        diff.height = a.height;
        diff.texels.resize(a.texels.size());
        for (size_t i = 0; i < a.texels.size(); ++i) {
            // The top byte is masked off here as in frame_crc, so both kinds of comparison look at
            // the same 24 bits.
            const uint32_t e = a.texels[i] & 0xFFFFFFu, c = b.texels[i] & 0xFFFFFFu;
            if (e != c) {
                if (first == a.texels.size()) first = i;
                ++count;
                diff.texels[i] = 0xFF00FFu;
            } else {
                // The mask drops the bits that the shift carries into the neighbouring channel:
                // 0xFF8040 >> 2 is 0x3FE010, and masked it is 0x3F2010.
                diff.texels[i] = (e >> 2) & 0x3F3F3Fu;  // a quarter of the expected brightness
            }
        }
        if (count == 0) continue;
        // Turns the row-by-row index back into coordinates: in a frame 640 wide, index 1930 is
        // pixel (10, 3).
        const size_t x = first % static_cast<size_t>(a.width), y = first / static_cast<size_t>(a.width);
        r.failure = name + " differs first at pixel (" + std::to_string(x) + ", " + std::to_string(y) +
                    "): expected " + hex_colour(a.texels[first]) + ", got " + hex_colour(b.texels[first]) + "; " +
                    std::to_string(count) + " pixels differ";
        std::string reason;
        // A failure to save the picture is added to the message; the pixel mismatch is still what
        // gets reported.
        if (image_save_png(diff_path, diff, reason))
            r.failure += "; difference image: " + diff_path;
        else
            r.failure += "; the difference image could not be written (" + reason + ")";
        return r;
    }
    return r;
}

outcome compare_digests(const std::string& captured, const std::vector<frame_digest>& expected) {
    outcome r;
    std::vector<std::string> want;
    // Takes the names in the order given, so `expected` must be sorted by name, as read_digests
    // leaves it.
    for (const frame_digest& d : expected) want.push_back(d.name);
    if (!same_names(frame_files(captured), want, r.failure)) return r;
    for (const frame_digest& d : expected) {
        image img;
        if (!load(captured + "/" + d.name, img, r.failure)) return r;
        ++r.frames;
        const uint32_t crc = frame_crc(img);
        if (img.width != d.width || img.height != d.height || crc != d.crc) {
            char got[9], want_crc[9];
            std::snprintf(got, sizeof got, "%08x", crc);
            std::snprintf(want_crc, sizeof want_crc, "%08x", d.crc);
            r.failure = d.name + " differs: " + std::to_string(img.width) + "x" + std::to_string(img.height) +
                        " crc32 " + got + ", expected " + std::to_string(d.width) + "x" + std::to_string(d.height) +
                        " crc32 " + want_crc +
                        " (compare with a folder of expected PNG files to see the pixel)";
            return r;
        }
    }
    return r;
}

}  // namespace plexo::check
