// sounds.h
// The generated sounds of the demo and the examples: mono signed 16-bit samples at
// sound_rate (the rate Plexo's mixer runs at, so that playing them converts nothing but the
// channel count).
//   coin.wav   0.3 s: a short B5 then a ringing E6, the chime of a caught coin.
#pragma once

#include <cstdint>
#include <vector>

namespace assets {

constexpr int sound_rate = 44100;

std::vector<int16_t> make_coin_sound();

}  // namespace assets
