// writers.h
// The asset encoder that core has no counterpart for: WAV (written here). Pictures go
// through core's image writers (core/image.h).
// Returns false and sets `error` when the file cannot be written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assets {

bool write_wav(const std::string& path, const std::vector<int16_t>& samples, int rate,
               std::string& error);  // mono 16-bit PCM

}  // namespace assets
