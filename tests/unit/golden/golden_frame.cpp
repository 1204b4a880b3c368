// golden_frame.cpp
#include "tests/unit/golden/golden_frame.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>

#include "core/image.h"

namespace plexo_test {

namespace {

// Turns a frame into the golden text and back, counts the pixels in which two frames differ, and
// saves pictures of a mismatch. The writer sorts the distinct colours and names each by its rank;
// the parser rebuilds the map from code to colour out of the palette before it reads the rows, so
// it does not rely on the alphabet's order. No state is kept between calls, and failures come back
// as text.
constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// sizeof counts the terminating zero, hence the minus one: 62 usable characters. The parser takes
// its limit of 62 * 62 palette entries from this as well.
constexpr size_t letters = sizeof alphabet - 1;

// Two-letter codes are the index in base 62, high digit first: 63 gives 63 / 62 = 1 and 63 % 62 =
// 1, so "BB". The index must stay below 62 at width 1 and below 3844 at width 2.
std::string code(size_t index, int width) {
    return width == 1 ? std::string(1, alphabet[index])
                      : std::string{alphabet[index / letters], alphabet[index % letters]};
}

}  // namespace

std::string golden_text(const frame_image& frame, const std::string& about) {
    std::vector<uint32_t> colours(frame.pixels);
    std::sort(colours.begin(), colours.end());
    colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
    const int width = colours.size() <= letters ? 1 : 2;  // 62 * 62 codes cover every 64 x 48 frame
    std::map<uint32_t, std::string> codes;
    std::ostringstream out;
    out << "plexo golden frame " << frame.width << " x " << frame.height << '\n';
    std::istringstream lines(about);
    for (std::string line; std::getline(lines, line);) out << "# " << line << '\n';
    out << "colours " << colours.size() << '\n';
    for (size_t i = 0; i < colours.size(); ++i) {
        char hex[9];
        std::snprintf(hex, sizeof hex, "%08x", colours[i]);
        codes[colours[i]] = code(i, width);
        out << codes[colours[i]] << ' ' << hex << '\n';
    }
    for (int32_t y = 0; y < frame.height; ++y) {
        for (int32_t x = 0; x < frame.width; ++x) out << codes[frame.pixels[size_t(y) * size_t(frame.width) + size_t(x)]];
        out << '\n';
    }
    return out.str();
}

bool golden_parse(const std::string& text, frame_image& out, std::string& reason) {
    std::istringstream in(text);
    std::string line;
    int w = 0, h = 0;
    if (!std::getline(in, line) || std::sscanf(line.c_str(), "plexo golden frame %d x %d", &w, &h) != 2 ||
        w < 1 || h < 1 || w > 4096 || h > 4096) {
        reason = "the first line is not \"plexo golden frame W x H\"";
        return false;
    }
    while (std::getline(in, line) && line.rfind("#", 0) == 0) {}
    size_t n = 0;
    if (std::sscanf(line.c_str(), "colours %zu", &n) != 1 || n < 1 || n > letters * letters) {
        reason = "no \"colours N\" line";
        return false;
    }
    std::map<std::string, uint32_t> colour_of;
    size_t width = 0;
    for (size_t i = 0; i < n; ++i) {
        char name[3] = {};
        unsigned value = 0;
        if (!std::getline(in, line) || std::sscanf(line.c_str(), "%2s %8x", name, &value) != 2) {
            reason = "palette entry " + std::to_string(i) + " unreadable";
            return false;
        }
        // The writer gives all codes of a file one length, so the last entry read also tells how
        // wide each code in the rows is.
        width = std::string(name).size();
        colour_of[name] = value;
    }
    // The header and palette errors return before `out` is touched; a bad row leaves it partly
    // filled, so its contents count only on true.
    out.width = w;
    out.height = h;
    out.pixels.assign(size_t(w) * size_t(h), 0);
    for (int y = 0; y < h; ++y) {
        // The exact length keeps every substr below in range; a stray carriage return makes the
        // line one character too long and is refused.
        if (!std::getline(in, line) || line.size() != size_t(w) * width) {
            reason = "row " + std::to_string(y) + " missing or not " + std::to_string(w) + " codes long";
            return false;
        }
        for (int x = 0; x < w; ++x) {
            const auto it = colour_of.find(line.substr(size_t(x) * width, width));
            if (it == colour_of.end()) {
                reason = "row " + std::to_string(y) + " has a code that is not in the palette";
                return false;
            }
            out.pixels[size_t(y) * size_t(w) + size_t(x)] = it->second;
        }
    }
    return true;
}

int64_t golden_differences(const frame_image& expected, const frame_image& actual) {
    if (expected.width != actual.width || expected.height != actual.height)
        return int64_t(actual.pixels.size());
    int64_t n = 0;
    for (size_t i = 0; i < actual.pixels.size(); ++i) n += expected.pixels[i] != actual.pixels[i];
    return n;
}

std::string golden_write_failure(const std::string& folder, const std::string& name,
                                 const frame_image& expected, const frame_image& actual) {
    auto as_image = [](const frame_image& f) { return plexo::image{f.width, f.height, f.pixels}; };
    plexo::image diff = as_image(actual);
    const bool same_size = expected.width == actual.width && expected.height == actual.height;
    // same_size is tested first because expected.pixels may be shorter than the diff, which has
    // the actual frame's size. The dimming divides each channel by four, and the mask drops the
    // bits shifted in from the channel above: 0x00FFFFFF >> 2 is 0x003FFFFF, masked to 0x003F3F3F.
    for (size_t i = 0; i < diff.texels.size(); ++i)
        diff.texels[i] = same_size && expected.pixels[i] == actual.pixels[i] ? (expected.pixels[i] >> 2) & 0x003F3F3Fu
                                                                             : 0x00FF0000u;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string base = (std::filesystem::path(folder) / name).string();
    std::string reason;
    if ((!expected.pixels.empty() && !plexo::image_save_png(base + "-expected.png", as_image(expected), reason)) ||
        !plexo::image_save_png(base + "-actual.png", as_image(actual), reason) ||
        !plexo::image_save_png(base + "-diff.png", diff, reason))
        return "the failure images could not be written to " + folder + ": " + reason;
    return "expected, actual and difference written as " + base + "-{expected,actual,diff}.png";
}

}  // namespace plexo_test
