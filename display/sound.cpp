// sound.cpp
// The SDL2_mixer layer behind sound_play and sound_stop.
#include "display/sound.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <sys/stat.h>

#include <cstdlib>
#include <memory>

#include "core/hints.h"
#include "core/options.h"
#include "core/paths.h"
#include "display/sound_cache.h"

namespace plexo {

namespace {

// Plays files on numbered mixer channels: a request passes the on/off switch, the channel check
// and the device opening, then its decoded chunk comes from the cache or the decoder and goes to
// the channel. The object behind the_mixer holds the device state and the cache, which exists only
// while the device is open. The cache calls back through two hooks, to free a chunk and to ask
// whether a channel still plays it. sound_close undoes the opening and lets a later play start
// afresh.
uint64_t decodes = 0;
size_t live_sounds = 0;

void release_sound(Mix_Chunk* chunk) {
    Mix_FreeChunk(chunk);  // halts the channels that still play it
    --live_sounds;
}

bool sound_playing(const Mix_Chunk* chunk) {
    // Mix_GetChunk still returns a channel's last chunk after it has finished, so Mix_Playing is
    // asked first; otherwise finished sounds would count as playing.
    for (int ch = 0; ch < sound_channel_count; ++ch)
        if (Mix_Playing(ch) && Mix_GetChunk(ch) == chunk)
            return true;
    return false;
}

constexpr sound_cache::hooks cache_hooks{release_sound, sound_playing};

struct mixer {
    // failed blocks further attempts until sound_close sets closed again.
    enum class state { closed, open, failed } device = state::closed;
    std::unique_ptr<sound_cache> cache;
    // Kept outside the cache so that a bound set before the device opens reaches the cache made
    // then.
    size_t bound = sound_cache_bound;
};

mixer& the_mixer() {
    static mixer m;
    return m;
}

// The device, opened on first use; a device that cannot be opened is not tried again.
bool device_ready() {
    mixer& m = the_mixer();
    if (m.device == mixer::state::open)
        return true;
    if (m.device == mixer::state::failed)
        return false;
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // as for video: signals keep their meaning
    bool opened = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (opened) {
        Mix_Init(MIX_INIT_OGG | MIX_INIT_FLAC | MIX_INIT_MP3);  // what is missing fails at decoding
        opened = Mix_OpenAudio(sound_rate, AUDIO_S16SYS, sound_output_channels, 1024) == 0;
        if (!opened) {
            Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }
    if (!opened) {
        m.device = mixer::state::failed;
        hint_once("sound-device", std::string("no audio device (") + SDL_GetError() +
                                      "): sound_play plays nothing");
        return false;
    }
    // SDL_mixer starts with 8 channels; without this, 8 to 15 would pass channel_valid but not
    // exist.
    Mix_AllocateChannels(sound_channel_count);
    // A run that ends through quick_exit (PLEXO_FRAMES) stops its sounds there as well.
    static const bool closes_at_exit = std::at_quick_exit(sound_close) == 0;
    (void)closes_at_exit;
    m.cache = std::make_unique<sound_cache>(m.bound, cache_hooks);
    m.device = mixer::state::open;
    return true;
}

// Keeps -1 from the mixer, where it means any free channel for playing and every channel for
// halting. The hint key holds method and channel, so sound_play and sound_stop on channel 16 write
// one line each.
bool channel_valid(const char* method, int32_t channel) {
    if (channel >= 0 && channel < sound_channel_count)
        return true;
    hint_once(std::string("sound-channel:") + method + ":" + std::to_string(channel),
              std::string(method) + ": channel " + std::to_string(channel) + " is outside 0 to " +
                  std::to_string(sound_channel_count - 1) + "; nothing is played");
    return false;
}

bool regular_file(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The decoded sound of `name`, from the cache or decoded now; null with a hint.
Mix_Chunk* decoded(const std::string& name) {
    const std::string path = resolve_path(name);
    sound_cache& cache = *the_mixer().cache;
    // Looked up before the file is checked, so a cached sound still plays after its file has gone.
    if (Mix_Chunk* chunk = cache.find(path))
        return chunk;
    if (!regular_file(path)) {
        hint_once("sound-missing:" + path,
                  "sound_play: no file \"" + name + "\"; nothing is played");
        return nullptr;
    }
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) {
        hint_once("sound-decode:" + path, "sound_play: cannot decode \"" + name + "\" (" +
                                              SDL_GetError() + "); nothing is played");
        return nullptr;
    }
    ++decodes;
    ++live_sounds;
    // alen is the size in the device's format: stereo 16-bit at 44100 takes 176400 bytes a second,
    // so the default bound of 67108864 holds about 380 seconds.
    if (!cache.insert(path, chunk, chunk->alen)) {
        hint_once("sound-size:" + path,
                  "sound_play: \"" + name + "\" decodes to " + std::to_string(chunk->alen) +
                      " bytes, more than the sound cache's " + std::to_string(cache.bound()) +
                      "; nothing is played");
        // A refused chunk still belongs to this function; freeing it here also takes back the
        // count added above.
        release_sound(chunk);
        return nullptr;
    }
    return chunk;
}

}  // namespace

bool sound_enabled() { return run_options().sound; }

void sound_play(int32_t channel, const std::string& name) {
    // The order matters: with sound off no hint is written, and a bad channel does not open the
    // device.
    if (!sound_enabled() || !channel_valid("sound_play", channel) || !device_ready())
        return;
    if (Mix_Chunk* chunk = decoded(name))
        Mix_PlayChannel(channel, chunk, 0);  // a busy channel drops what it played
}

void sound_stop(int32_t channel) {
    if (!sound_enabled() || !channel_valid("sound_stop", channel))
        return;
    if (the_mixer().device == mixer::state::open)  // no device: nothing plays
        Mix_HaltChannel(channel);
}

void sound_close() {
    mixer& m = the_mixer();
    // Without an open device there is nothing to tear down, which also makes a second call
    // harmless.
    if (m.device != mixer::state::open) {
        m.device = mixer::state::closed;  // a later play may try a device again
        return;
    }
    // Channels stop first, then the cache frees its chunks while the mixer its hooks call is still
    // open.
    Mix_HaltChannel(-1);
    m.cache.reset();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m.device = mixer::state::closed;
}

sound_status sound_status_now() {
    const mixer& m = the_mixer();
    sound_status s;
    s.device_open = m.device == mixer::state::open;
    s.decodes = decodes;
    s.live_sounds = live_sounds;
    if (m.cache) {
        s.cached = m.cache->count();
        s.cached_bytes = m.cache->bytes();
    }
    return s;
}

std::string sound_on_channel(int32_t channel) {
    const mixer& m = the_mixer();
    if (m.device != mixer::state::open || channel < 0 || channel >= sound_channel_count ||
        !Mix_Playing(channel))
        return {};
    return m.cache->name_of(Mix_GetChunk(channel));
}

void sound_set_cache_bound_for_test(size_t bytes) {
    mixer& m = the_mixer();
    m.bound = bytes;
    // Replacing the cache destroys the old one, which frees its sounds and stops those still
    // playing.
    if (m.cache)
        m.cache = std::make_unique<sound_cache>(bytes, cache_hooks);
}

}  // namespace plexo
