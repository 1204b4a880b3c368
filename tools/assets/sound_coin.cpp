// sound_coin.cpp
#include <algorithm>
#include <cmath>

#include "sounds.h"

namespace assets {

std::vector<int16_t> make_coin_sound() {
    const double pi = 3.14159265358979323846;
    const int first = sound_rate * 8 / 100;  // 80 ms of B5, then E6 to the end
    const int total = sound_rate * 30 / 100;
    std::vector<int16_t> out(static_cast<size_t>(total));
    for (int i = 0; i < total; ++i) {
        const double t = static_cast<double>(i) / sound_rate;
        const bool high = i >= first;
        const double freq = high ? 1318.51 : 987.77;
        const double since = high ? t - static_cast<double>(first) / sound_rate : t;
        // A soft square (the first three odd harmonics), a 2 ms attack and an exponential decay.
        const double phase = 2 * pi * freq * since;
        const double wave = std::sin(phase) + std::sin(3 * phase) / 3 + std::sin(5 * phase) / 5;
        const double attack = std::min(1.0, since / 0.002);
        const double decay = std::exp(-since * (high ? 9.0 : 4.0));
        out[static_cast<size_t>(i)] = static_cast<int16_t>(std::lround(7000 * wave * attack * decay));
    }
    return out;
}

}  // namespace assets
