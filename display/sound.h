// sound.h
// Sound through SDL2_mixer, on only with PLEXO_SOUND=1: without it nothing here opens an
// audio device. Sounds are decoded by the library (WAV, OGG Vorbis, FLAC, MP3), cached by
// resolved name (sound_cache.h) and mixed on the library's own audio thread; nothing the
// script does waits for it. Every problem plays nothing, raises nothing and writes one hint
// line per distinct problem (core/hints.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace plexo {

constexpr int32_t sound_channel_count = 16;             // channels 0 to 15
constexpr size_t sound_cache_bound = size_t{64} << 20;  // decoded bytes kept, at most
// The device's format; sounds are converted to it once, when they are decoded.
constexpr int sound_rate = 44100;     // samples per second
constexpr int sound_output_channels = 2;  // stereo, signed 16-bit samples

bool sound_enabled();  // PLEXO_SOUND=1

// Plays the file `name` once on `channel`, replacing what the channel was playing. Opens the
// audio device on first use.
void sound_play(int32_t channel, const std::string& name);
// Stops `channel`; an idle channel stays idle.
void sound_stop(int32_t channel);
// Stops every channel, frees the decoded sounds and closes the device (program end).
void sound_close();

// For tests: what the sound layer holds now.
struct sound_status {
    bool device_open = false;
    uint64_t decodes = 0;    // sounds decoded since start
    size_t live_sounds = 0;  // decoded sounds not yet freed
    size_t cached = 0;
    size_t cached_bytes = 0;
};
sound_status sound_status_now();
// The resolved name of the sound `channel` is playing; empty when it is idle.
std::string sound_on_channel(int32_t channel);
// Tests only: a smaller cache bound (drops the decoded sounds).
void sound_set_cache_bound_for_test(size_t bytes);

}  // namespace plexo
