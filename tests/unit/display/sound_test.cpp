// Sound through SDL2_mixer on SDL's dummy audio driver (it plays in real time into nothing):
// decoding once per name, the cache's bound, the channel rules, the silent failures with
// their one hint line each, and that nothing opens a device while sound is off.
#include <gtest/gtest.h>
#include <SDL.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/hints.h"
#include "core/options.h"
#include "display/sound.h"

#if defined(__SANITIZE_ADDRESS__)
#define PLEXO_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLEXO_ASAN 1
#endif
#endif
#ifndef PLEXO_ASAN
#include <malloc.h>
#endif

namespace plexo {
namespace {

namespace fs = std::filesystem;

// A mono 16-bit WAV at the device's rate: `frames` samples of a tone whose pitch `voice` sets.
void write_wav(const fs::path& path, int frames, int voice) {
    std::vector<int16_t> samples(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i)
        samples[i] = static_cast<int16_t>(9000 * std::sin(i * 0.02 * (voice + 1)));
    auto u32 = [](std::ofstream& o, uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [](std::ofstream& o, uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); };
    const uint32_t data = static_cast<uint32_t>(frames * 2);
    std::ofstream o(path, std::ios::binary);
    o.write("RIFF", 4), u32(o, 36 + data), o.write("WAVEfmt ", 8), u32(o, 16);
    u16(o, 1), u16(o, 1), u32(o, sound_rate), u32(o, sound_rate * 2), u16(o, 2), u16(o, 16);
    o.write("data", 4), u32(o, data);
    o.write(reinterpret_cast<const char*>(samples.data()), data);
}

// Bytes a mono sound of `frames` samples takes once converted to the stereo 16-bit device.
size_t decoded_bytes(int frames) { return static_cast<size_t>(frames) * 2 * sound_output_channels; }

class Sound : public ::testing::Test {
protected:
    fs::path dir;
    fs::path old_cwd;

    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        options o;
        o.sound = true;
        set_run_options_for_test(o);
        reset_hints_for_test();
        char tmpl[] = "/tmp/plexo-sound-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        old_cwd = fs::current_path();
        fs::current_path(dir);
    }
    void TearDown() override {
        sound_close();
        sound_set_cache_bound_for_test(sound_cache_bound);
        fs::current_path(old_cwd);
        fs::remove_all(dir);
        set_run_options_for_test(options{});
    }
    static int lines(const std::string& text) {
        int n = 0;
        for (char c : text)
            n += c == '\n';
        return n;
    }
};

TEST_F(Sound, OffOpensNoDevice) {
    set_run_options_for_test(options{});  // PLEXO_SOUND unset
    write_wav("a.wav", 4410, 0);
    testing::internal::CaptureStderr();
    sound_play(0, "a.wav");
    sound_stop(0);
    sound_play(99, "missing.wav");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    EXPECT_FALSE(sound_status_now().device_open);
    EXPECT_EQ(sound_status_now().decodes, 0u);
}

TEST_F(Sound, EachNameIsDecodedOnceWavAndOgg) {
    write_wav("tone.wav", 4410, 1);
    std::vector<std::string> names{"tone.wav"};
    if (std::system("oggenc -Q tone.wav -o tone.ogg 2>/dev/null") == 0)
        names.push_back("tone.ogg");
    else
        std::printf("note: oggenc missing (Debian's vorbis-tools): the OGG case is skipped\n");
    const uint64_t before = sound_status_now().decodes;
    for (int i = 0; i < 200; ++i)
        sound_play(i % 4, names[i % names.size()]);
    const sound_status s = sound_status_now();
    EXPECT_TRUE(s.device_open);
    EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    EXPECT_EQ(s.decodes - before, names.size());
    EXPECT_EQ(s.cached, names.size());
    EXPECT_EQ(s.live_sounds, names.size());
    EXPECT_EQ(sound_on_channel(3), names[3 % names.size()]);
}

TEST_F(Sound, WindowsNamesShareTheResolvedName) {
    fs::create_directory("sfx");
    write_wav("sfx/coin.wav", 4410, 2);
    const uint64_t before = sound_status_now().decodes;
    sound_play(0, "SFX\\Coin.WAV");
    sound_play(1, "sfx/coin.wav");
    sound_play(2, "sfx\\COIN.wav");
    EXPECT_EQ(sound_status_now().decodes - before, 1u);
    EXPECT_EQ(sound_on_channel(0), "sfx/coin.wav");
    EXPECT_EQ(sound_on_channel(2), "sfx/coin.wav");
}

TEST_F(Sound, TheBoundDropsTheLeastRecentlyUsed) {
    const int frames = 22050;  // half a second each
    for (const char* n : {"a.wav", "b.wav", "c.wav"})
        write_wav(n, frames, n[0] - 'a');
    sound_set_cache_bound_for_test(2 * decoded_bytes(frames) + 16);  // two of the three
    auto play_and_stop = [](const char* n) {
        sound_play(0, n);
        sound_stop(0);
    };
    const uint64_t d0 = sound_status_now().decodes;
    play_and_stop("a.wav");
    play_and_stop("b.wav");
    play_and_stop("a.wav");  // a is now the most recent
    play_and_stop("c.wav");  // drops b
    EXPECT_EQ(sound_status_now().decodes - d0, 3u);
    play_and_stop("a.wav");
    play_and_stop("c.wav");
    EXPECT_EQ(sound_status_now().decodes - d0, 3u);
    play_and_stop("b.wav");  // drops a, the least recently used
    EXPECT_EQ(sound_status_now().decodes - d0, 4u);
    play_and_stop("c.wav");
    EXPECT_EQ(sound_status_now().decodes - d0, 4u);
    play_and_stop("a.wav");
    EXPECT_EQ(sound_status_now().decodes - d0, 5u);
    const sound_status s = sound_status_now();
    EXPECT_EQ(s.cached, 2u);
    EXPECT_LE(s.cached_bytes, 2 * decoded_bytes(frames) + 16);
    EXPECT_EQ(s.live_sounds, 2u);
}

TEST_F(Sound, APlayingSoundIsDroppedLast) {
    const int frames = 4 * sound_rate;  // four seconds: still playing when the test ends
    for (const char* n : {"a.wav", "b.wav", "c.wav"})
        write_wav(n, frames, n[0] - 'a');
    sound_set_cache_bound_for_test(2 * decoded_bytes(frames));
    sound_play(0, "a.wav");  // oldest, but playing
    sound_play(1, "b.wav");
    sound_stop(1);
    sound_play(2, "c.wav");  // drops b, not a
    EXPECT_EQ(sound_on_channel(0), "a.wav");
    EXPECT_EQ(sound_on_channel(2), "c.wav");
    const uint64_t d0 = sound_status_now().decodes;
    sound_play(3, "a.wav");
    EXPECT_EQ(sound_status_now().decodes, d0);
    // Every cached sound playing: the bound still holds, the oldest stops.
    sound_play(1, "b.wav");
    EXPECT_EQ(sound_status_now().cached, 2u);
    EXPECT_EQ(sound_on_channel(1), "b.wav");
    EXPECT_EQ(sound_on_channel(2), "");  // c was the least recently used
}

TEST_F(Sound, ChannelsReplaceAndStop) {
    write_wav("long.wav", 4 * sound_rate, 0);
    write_wav("other.wav", 4 * sound_rate, 3);
    testing::internal::CaptureStderr();
    sound_play(5, "long.wav");
    EXPECT_EQ(sound_on_channel(5), "long.wav");
    sound_play(5, "other.wav");  // replaces
    EXPECT_EQ(sound_on_channel(5), "other.wav");
    sound_play(6, "long.wav");
    sound_stop(5);
    EXPECT_EQ(sound_on_channel(5), "");
    EXPECT_EQ(sound_on_channel(6), "long.wav");  // other channels play on
    sound_stop(5);   // stop of an idle channel
    sound_stop(7);   // never used
    sound_stop(sound_channel_count - 1);
    EXPECT_EQ(sound_on_channel(7), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // none of that is a problem
}

TEST_F(Sound, EachSilentFailureWritesOneLine) {
    write_wav("ok.wav", 4410, 0);
    std::ofstream("garbage.wav") << "RIFF\x10\x00\x00\x00WAVEnothing here";
    std::ofstream("noise.ogg") << "OggS but not really";
    fs::create_directory("folder.wav");
    struct failure {
        void (*call)();
        const char* line;
    };
    const failure cases[] = {
        {[] { sound_play(-1, "ok.wav"); }, "plexo: sound_play: channel -1 is outside 0 to 15; nothing is played\n"},
        {[] { sound_play(16, "ok.wav"); }, "plexo: sound_play: channel 16 is outside 0 to 15; nothing is played\n"},
        {[] { sound_stop(1000); }, "plexo: sound_stop: channel 1000 is outside 0 to 15; nothing is played\n"},
        {[] { sound_play(0, "missing.wav"); }, "plexo: sound_play: no file \"missing.wav\"; nothing is played\n"},
        {[] { sound_play(0, "folder.wav"); }, "plexo: sound_play: no file \"folder.wav\"; nothing is played\n"},
        {[] { sound_play(0, ""); }, "plexo: sound_play: no file \"\"; nothing is played\n"},
        {[] { sound_play(0, "garbage.wav"); }, "plexo: sound_play: cannot decode \"garbage.wav\" ("},
        {[] { sound_play(0, "noise.ogg"); }, "plexo: sound_play: cannot decode \"noise.ogg\" ("},
    };
    for (const failure& f : cases) {
        SCOPED_TRACE(f.line);
        testing::internal::CaptureStderr();
        for (int i = 0; i < 3; ++i)
            f.call();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.rfind(f.line, 0), 0u) << err;
        EXPECT_EQ(lines(err), 1) << err;
        EXPECT_EQ(sound_on_channel(0), "");
    }
    // A sound larger than the whole cache is refused, and the next play tries nothing new.
    sound_set_cache_bound_for_test(1000);
    testing::internal::CaptureStderr();
    sound_play(0, "ok.wav");
    sound_play(0, "ok.wav");
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err, "plexo: sound_play: \"ok.wav\" decodes to 17640 bytes, more than the sound "
                   "cache's 1000; nothing is played\n");
    EXPECT_EQ(sound_status_now().live_sounds, 0u);
    // Quiet: no line at all.
    options quiet;
    quiet.sound = quiet.quiet = true;
    set_run_options_for_test(quiet);
    testing::internal::CaptureStderr();
    sound_play(0, "another-missing.wav");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST_F(Sound, NoAudioDeviceIsOneLine) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    write_wav("ok.wav", 4410, 0);
    testing::internal::CaptureStderr();
    sound_play(0, "ok.wav");
    sound_play(1, "ok.wav");
    sound_stop(0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("plexo: no audio device (", 0), 0u) << err;
    EXPECT_NE(err.find("): sound_play plays nothing\n"), std::string::npos) << err;
    EXPECT_EQ(lines(err), 1) << err;
    EXPECT_FALSE(sound_status_now().device_open);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

TEST_F(Sound, CloseStopsEverything) {
    write_wav("long.wav", 4 * sound_rate, 0);
    sound_play(0, "long.wav");
    ASSERT_EQ(sound_on_channel(0), "long.wav");
    sound_close();
    EXPECT_FALSE(sound_status_now().device_open);
    EXPECT_EQ(sound_status_now().live_sounds, 0u);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    sound_play(0, "long.wav");  // a later play opens the device again
    EXPECT_EQ(sound_on_channel(0), "long.wav");
}

// 10,000 plays, most of them decodes because four sounds share a cache that holds two:
// the decoded sounds alive never exceed the cache, and the heap stays where it was.
TEST_F(Sound, SoakOfTenThousandPlaysKeepsMemoryFlat) {
    const int frames = 441;  // a hundredth of a second
    const char* names[] = {"s0.wav", "s1.wav", "s2.wav", "s3.wav"};
    for (int i = 0; i < 4; ++i)
        write_wav(names[i], frames, i);
    const size_t bound = 2 * decoded_bytes(frames);
    sound_set_cache_bound_for_test(bound);
    auto heap = [] {
#ifndef PLEXO_ASAN
        return static_cast<size_t>(mallinfo2().uordblks);
#else
        return size_t{0};  // the sanitizer's allocator keeps freed memory in quarantine
#endif
    };
    size_t heap_after_warmup = 0;
    for (int i = 0; i < 10000; ++i) {
        // Runs of the same sound (cache hits) between switches (decodes).
        sound_play(i % sound_channel_count, names[(i / 3) % 4]);
        if (i == 999)
            heap_after_warmup = heap();
        if (i % 500 == 0) {
            const sound_status s = sound_status_now();
            ASSERT_LE(s.cached_bytes, bound);
            ASSERT_LE(s.live_sounds, 2u);
        }
    }
    EXPECT_GT(sound_status_now().decodes, 3000u);
    const size_t heap_end = heap();
    EXPECT_LE(heap_end, heap_after_warmup + (size_t{256} << 10))
        << "heap grew from " << heap_after_warmup << " to " << heap_end;
}

}  // namespace
}  // namespace plexo
