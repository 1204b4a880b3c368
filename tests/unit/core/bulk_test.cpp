// bulk_test.cpp
// fill_pixels, copy_pixels, copy_bytes and copy_words against plain loops, for every store
// path (SSE2, AVX where present; ordinary and non-temporal stores), at every alignment and
// at counts that are not whole 64- or 256-byte runs. Guard words around each target must survive.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "core/bulk.h"
#include "core/pool.h"

namespace {

// The pixel tests run fill_pixels and copy_pixels once per store path. store_paths lists the
// supported pairs of instruction set and stream flag, and use_path switches the library's global
// settings to one pair until the loop body ends. The library's output and a second buffer written
// by a standard algorithm start from the same filler and are compared whole, so a stray store
// shows up as well as a wrong pixel. The copy_bytes and copy_words tests keep whatever path is in
// use.
struct path_case {
    plexo::bulk_isa isa;
    bool stream;
};

// Gives two paths where only SSE2 is supported and four with AVX. SSE2 with ordinary stores comes
// first, and every_path_writes_the_same_frame relies on that for its reference.
std::vector<path_case> store_paths() {
    std::vector<path_case> paths;
    for (auto isa : {plexo::bulk_isa::sse2, plexo::bulk_isa::avx})
        if (plexo::bulk_isa_supported(isa))
            for (bool stream : {false, true}) paths.push_back({isa, stream});
    return paths;
}

// Chooses a store path for the lifetime of the object.
class use_path {
public:
    // The initialisers read the old settings before the body changes them, so the destructor can
    // put them back.
    explicit use_path(path_case p) : isa_(plexo::bulk_isa_in_use()), threshold_(plexo::bulk_stream_threshold()) {
        plexo::bulk_use_isa(p.isa);
        // A threshold of 0 is reached by every count and INT64_MAX by none, so the size of a copy
        // does not choose the path.
        plexo::bulk_set_stream_threshold(p.stream ? 0 : INT64_MAX);
    }
    ~use_path() {
        plexo::bulk_use_isa(isa_);
        plexo::bulk_set_stream_threshold(threshold_);
    }

private:
    plexo::bulk_isa isa_;
    int64_t threshold_;
};

std::string name(path_case p) {
    return std::string(p.isa == plexo::bulk_isa::avx ? "avx" : "sse2") + (p.stream ? " stream" : " ordinary");
}

// In pixels of four bytes, 15, 16 and 17 lie around one 64-byte run and 63, 64 and 65 around one
// 256-byte run.
const int counts[] = {0,  1,  2,  3,   4,   5,   7,   8,   9,   15,  16,   17,  31,
                      32, 33, 47, 63,  64,  65,  100, 127, 128, 129, 257, 1000, 4099};

TEST(bulk, sse2_is_always_there_and_avx_is_chosen_where_present) {
    EXPECT_TRUE(plexo::bulk_isa_supported(plexo::bulk_isa::sse2));
    if (plexo::bulk_isa_supported(plexo::bulk_isa::avx)) {
        // Holds in whatever order the tests run, because use_path restores the choice it found.
        EXPECT_EQ(plexo::bulk_isa_in_use(), plexo::bulk_isa::avx);
    }
    EXPECT_GT(plexo::bulk_default_stream_threshold(), 0);
}

TEST(bulk, fill_pixels_matches_a_plain_loop) {
    const uint32_t guard = 0xDEADBEEF, value = 0x80FF00FF;
    for (path_case p : store_paths()) {
        use_path use(p);
        // Eight steps of four bytes cover each pixel position in a 32-byte vector; offset 8 is
        // aligned like offset 0 again.
        for (int offset = 0; offset < 9; ++offset)
            for (int n : counts) {
                // The target starts at word 8 to 16, which leaves at least 8 guard words before it
                // and 16 after it.
                std::vector<uint32_t> got(size_t(n) + 32, guard), want(got);
                plexo::fill_pixels(got.data() + 8 + offset, value, n);
                std::fill_n(want.data() + 8 + offset, n, value);
                ASSERT_EQ(got, want) << name(p) << " offset " << offset << " count " << n;
            }
    }
}

TEST(bulk, copy_pixels_matches_a_plain_loop) {
    std::mt19937 rng(7);
    for (path_case p : store_paths()) {
        use_path use(p);
        for (int doff = 0; doff < 9; ++doff)
            for (int soff : {0, 1, 3, 8}) {
                for (int n : counts) {
                    // The 16 spare pixels cover the largest source offset, 8.
                    std::vector<uint32_t> src(size_t(n) + 16);
                    for (auto& v : src) v = rng();
                    std::vector<uint32_t> got(size_t(n) + 32, 0x12345678), want(got);
                    plexo::copy_pixels(got.data() + 8 + doff, src.data() + soff, n);
                    std::copy_n(src.data() + soff, n, want.data() + 8 + doff);
                    ASSERT_EQ(got, want) << name(p) << " dst offset " << doff << " src offset " << soff
                                         << " count " << n;
                }
            }
    }
}

TEST(bulk, every_path_writes_the_same_frame) {
    // A frame of random pixels through each path, bit for bit against the SSE2 path.
    std::mt19937 rng(11);
    const int n = 640 * 480 + 5;
    std::vector<uint32_t> src(n);
    for (auto& v : src) v = rng();
    std::vector<uint32_t> first;
    for (path_case p : store_paths()) {
        use_path use(p);
        std::vector<uint32_t> dst(n + 3, 0);
        plexo::copy_pixels(dst.data() + 3, src.data(), n);
        plexo::fill_pixels(dst.data(), 0xA5A5A5A5, 3);
        // The first path becomes the reference and is compared with itself once.
        if (first.empty()) first = dst;
        EXPECT_EQ(dst, first) << name(p);
    }
}

TEST(bulk, null_destination_and_empty_counts_write_nothing) {
    for (path_case p : store_paths()) {
        use_path use(p);
        plexo::fill_pixels(nullptr, 1, 100);
        uint32_t src[16] = {1, 2, 3};
        plexo::copy_pixels(nullptr, src, 16);
        uint32_t dst[16] = {};
        plexo::fill_pixels(dst, 9, 0);
        plexo::fill_pixels(dst, 9, -5);
        plexo::copy_pixels(dst, src, -1);
        plexo::copy_pixels(dst, nullptr, 16);
        for (uint32_t v : dst) EXPECT_EQ(v, 0u) << name(p);
    }
    // copy_bytes and copy_words take the source first, the reverse of copy_pixels, so the null
    // here is the destination.
    plexo::copy_bytes("abc", nullptr, 3);
    plexo::copy_words("abcd", nullptr, 1);
}

TEST(bulk, copy_bytes_copies_chunks_and_a_byte_tail) {
    std::vector<uint8_t> src(300);
    // The step 7 is odd, so values repeat only after 256 bytes and a shifted copy cannot match.
    for (size_t i = 0; i < src.size(); ++i) src[i] = uint8_t(i * 7 + 1);
    for (unsigned n : {0u, 1u, 63u, 64u, 65u, 100u, 127u, 128u, 200u})
        for (int offset = 0; offset < 5; ++offset) {
            std::vector<uint8_t> got(src.size() + 16, 0xEE), want(got);
            plexo::copy_bytes(src.data() + offset, got.data() + 3, n);
            std::memcpy(want.data() + 3, src.data() + offset, n);
            ASSERT_EQ(got, want) << "count " << n << " offset " << offset;
        }
}

TEST(bulk, copy_words_copies_four_bytes_per_word) {
    std::vector<uint32_t> src(41);
    for (size_t i = 0; i < src.size(); ++i) src[i] = uint32_t(i * 0x01010101u);
    std::vector<uint32_t> got(45, 7), want(got);
    plexo::copy_words(src.data(), got.data() + 2, 41);
    std::copy(src.begin(), src.end(), want.begin() + 2);
    EXPECT_EQ(got, want);
    // got still begins with the filler 7 while src[0] is 0, so even one copied word would show.
    plexo::copy_words(src.data(), got.data(), 0);
    plexo::copy_words(src.data(), got.data(), -3);
    EXPECT_EQ(got, want);
}

}  // namespace
