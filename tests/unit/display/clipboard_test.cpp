// Clipboard text: the Latin-1 rule and the cut at a zero byte, on the in-memory back end.
#include <gtest/gtest.h>

#include <string>

#include "display/clipboard.h"
#include "display/latin1.h"
#include "display/platform_memory.h"

namespace plexo {
namespace {

class Clipboard : public ::testing::Test {
protected:
    memory_platform mem;
    void SetUp() override { display_set_platform(&mem); }
    void TearDown() override { display_set_platform(nullptr); }
};

using namespace std::string_literals;

TEST_F(Clipboard, BytesGoOutAsLatin1AndComeBack) {
    clipboard_put("abc");
    EXPECT_EQ(mem.clipboard, "abc");
    EXPECT_EQ(clipboard_get(), "abc");

    clipboard_put("caf\xE9 \x80\xFF");
    EXPECT_EQ(mem.clipboard, "caf\xC3\xA9 \xC2\x80\xC3\xBF");
    EXPECT_EQ(clipboard_get(), "caf\xE9 \x80\xFF");
}

TEST_F(Clipboard, EveryByteSurvivesTheRoundTrip) {
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    clipboard_put(all);
    EXPECT_EQ(clipboard_get(), all);
}

TEST_F(Clipboard, TextEndsAtTheFirstZeroByte) {
    clipboard_put("ab\0cd"s);
    EXPECT_EQ(mem.clipboard, "ab");
    mem.clipboard = "xy\0z"s;
    EXPECT_EQ(clipboard_get(), "xy");
}

TEST_F(Clipboard, TextFromOtherProgramsOutsideLatin1BecomesQuestionMarks) {
    const struct {
        std::string utf8, bytes;
    } cases[] = {
        {"\xE2\x82\xAC" "5", "?5"},             // euro sign
        {"\xF0\x9F\x98\x80", "?"},              // outside the BMP
        {"\xC3", "?"},                          // truncated sequence
        {"\xC0\xAF", "??"},                     // overlong form
        {"\xED\xA0\x80", "???"},                // a surrogate
        {"\xC3\xA9\xC3", "\xE9?"},
        {"", ""},
    };
    for (const auto& c : cases) {
        mem.clipboard = c.utf8;
        EXPECT_EQ(clipboard_get(), c.bytes);
    }
}

TEST_F(Clipboard, NoTextGivesTheEmptyString) {
    EXPECT_EQ(clipboard_get(), "");
}

}  // namespace
}  // namespace plexo
