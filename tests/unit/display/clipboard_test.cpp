// Clipboard text: the Latin-1 rule and the cut at a zero byte, on the in-memory back end.
#include <gtest/gtest.h>

#include <string>

#include "core/error.h"
#include "display/clipboard.h"
#include "display/latin1.h"
#include "display/platform_memory.h"

namespace plexo {
namespace {

// Sends text through clipboard_put and clipboard_get and compares it with the UTF-8 string that
// the in-memory back end holds. Each test gets its own memory_platform, installed before the test
// and taken out again before that object is destroyed. Writing mem.clipboard directly stands for
// text put there by another program.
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
    // 0xE9 becomes two bytes: 0xC0 | 3 is 0xC3 and 0x80 | 0x29 is 0xA9.
    EXPECT_EQ(mem.clipboard, "caf\xC3\xA9 \xC2\x80\xC3\xBF");
    EXPECT_EQ(clipboard_get(), "caf\xE9 \x80\xFF");
}

TEST_F(Clipboard, EveryByteSurvivesTheRoundTrip) {
    std::string all;
    // Starts at 1 because a zero byte would end the text.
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
    // A well-formed character outside Latin-1 gives one question mark, while the overlong form and
    // the surrogate give one for each byte. The euro literal is split because the hex escape would
    // otherwise take in the 5.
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

TEST_F(Clipboard, TextBeyondTheDisplaysLimitIsRefusedAndChangesNothing) {
    mem.clipboard_limit_bytes = 8;
    clipboard_put("\xE9\xE9\xE9\xE9");  // 8 bytes in UTF-8: taken
    EXPECT_EQ(mem.clipboard, "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9");
    // Both take 9 bytes: 4 * 2 + 1, and nine plain characters.
    for (const std::string& text : {"\xE9\xE9\xE9\xE9x"s, "123456789"s}) {
        try {
            clipboard_put(text);
            ADD_FAILURE() << "a text over the limit was taken";
        } catch (const script_error& e) {
            EXPECT_EQ(e.kind, error_kind::value_error);
            EXPECT_EQ(std::string(e.what()),
                      "toclipboard: the text takes 9 bytes in UTF-8 (bytes 0x80-0xFF take two); "
                      "this display's clipboard carries at most 8");
        }
    }
    EXPECT_EQ(clipboard_get(), "\xE9\xE9\xE9\xE9");
    // Twelve bytes go in, but the limit is applied after the cut, to two.
    clipboard_put("ab\0cdefghijk"s);  // what goes out is the text up to its zero byte
    EXPECT_EQ(mem.clipboard, "ab");
}

TEST_F(Clipboard, NoTextGivesTheEmptyString) {
    EXPECT_EQ(clipboard_get(), "");
}

}  // namespace
}  // namespace plexo
