// write_wav.cpp
// A mono 16-bit PCM WAV file: the RIFF header, one "fmt " and one "data" chunk.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "writers.h"

namespace assets {

// Fills the 44-byte header in memory, then writes the samples two bytes at a time; a short write
// or a failed close makes the result false.
bool write_wav(const std::string& path, const std::vector<int16_t>& samples, int rate,
               std::string& error) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = std::strerror(errno);
        return false;
    }
    const uint32_t data = static_cast<uint32_t>(samples.size() * 2);
    unsigned char h[44];
    auto put32 = [&h](int at, uint32_t v) {
        for (int k = 0; k < 4; ++k) h[at + k] = static_cast<unsigned char>(v >> (8 * k));
    };
    auto put16 = [&h](int at, uint16_t v) {
        h[at] = static_cast<unsigned char>(v);
        h[at + 1] = static_cast<unsigned char>(v >> 8);
    };
    // The size at offset 4 counts the bytes after it: 36 of header plus the samples. For 100
    // samples `data` is 200 and the field holds 236.
    std::memcpy(h, "RIFF", 4), put32(4, 36 + data), std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(16, 16), put16(20, 1), put16(22, 1), put32(24, static_cast<uint32_t>(rate));
    put32(28, static_cast<uint32_t>(rate) * 2), put16(32, 2), put16(34, 16);
    std::memcpy(h + 36, "data", 4), put32(40, data);
    bool ok = std::fwrite(h, 1, sizeof h, f) == sizeof h;
    for (int16_t s : samples) {  // little-endian, whatever the machine
        const uint16_t u = static_cast<uint16_t>(s);
        const unsigned char b[2] = {static_cast<unsigned char>(u), static_cast<unsigned char>(u >> 8)};
        ok = ok && std::fwrite(b, 1, 2, f) == 2;
    }
    // fclose stands first so that the file is closed even after a failed write; its final flush
    // can also be the step that fails.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) error = std::strerror(errno);
    return ok;
}

}  // namespace assets
