// Row converters: the selection table and what each routine writes.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "display/convert.h"

namespace plexo {
namespace {

// Checks which row routine select_row_converter picks for a pixel format and what the routines
// write. A format is a bit count with three colour masks; the table of known formats is used once
// for the choice and again to find the routines that write nothing. The writing routines get
// buffers filled with a marker value, so a byte touched outside the row shows.
struct format_case {
    uint32_t bits, red, green, blue;
    row_converter expected;
};

// The masks must match as a whole set, together with the bit count. Red and blue change places
// between the two entries of each pair, while green stays.
const format_case known_formats[] = {
    {32, 0x00FF0000, 0x0000FF00, 0x000000FF, convert_row_copy},
    {32, 0x000000FF, 0x0000FF00, 0x00FF0000, convert_row_swap_rb},
    {24, 0xFF0000, 0x00FF00, 0x0000FF, convert_row_none_rgb24},
    {24, 0x0000FF, 0x00FF00, 0xFF0000, convert_row_none_bgr24},
    {16, 0xF800, 0x07E0, 0x001F, convert_row_none_rgb565},
    {16, 0x001F, 0x07E0, 0xF800, convert_row_none_bgr565},
    {16, 0x7C00, 0x03E0, 0x001F, convert_row_none_rgb555},
    {16, 0x001F, 0x03E0, 0x7C00, convert_row_none_bgr555},
};

TEST(RowConverter, SelectionTableHasOneRoutinePerKnownFormat) {
    std::set<row_converter> routines;
    for (const format_case& f : known_formats) {
        EXPECT_EQ(select_row_converter(f.bits, f.red, f.green, f.blue), f.expected)
            << f.bits << " bits, red mask " << std::hex << f.red;
        // Collects the expected function pointers; two names that shared one address would make
        // the set smaller than eight.
        routines.insert(f.expected);
    }
    EXPECT_EQ(routines.size(), 8u);  // the six empty routines are distinct functions
}

TEST(RowConverter, AnyOtherFormatHasNoConverter) {
    const format_case others[] = {
        {32, 0x00FF0000, 0x0000FF00, 0x000000FE, nullptr},  // one mask bit off
        {32, 0xFF000000, 0x00FF0000, 0x0000FF00, nullptr},  // colour in the top three bytes
        {32, 0x3FF00000, 0x000FFC00, 0x000003FF, nullptr},  // 10-bit channels
        {32, 0x00FF00, 0x0000FF, 0xFF0000, nullptr},        // a rotation, not a swap
        {24, 0x00FF00, 0xFF0000, 0x0000FF, nullptr},
        {16, 0xF800, 0x07E0, 0x003F, nullptr},
        {15, 0x7C00, 0x03E0, 0x001F, nullptr},  // 5-5-5 is known by its 16 storage bits
        {8, 0xE0, 0x1C, 0x03, nullptr},
        {0, 0, 0, 0, nullptr},
    };
    for (const format_case& f : others)
        EXPECT_EQ(select_row_converter(f.bits, f.red, f.green, f.blue), nullptr)
            << f.bits << " bits, red mask " << std::hex << f.red;
}

// Destination rows start at odd offsets in a padded buffer, so the routines are also held
// to writing exactly count pixels and nothing before or after.
TEST(RowConverter, CopyAndSwapWriteExactlyTheRow) {
    const std::vector<uint32_t> row = {0x12345678, 0x00FFFFFF, 0xFF000000, 0x00010203,
                                       0x00ABCDEF, 0x80808080, 0x00000000};
    for (const int count : {0, 1, 3, 7}) {
        for (const row_converter routine : {convert_row_copy, convert_row_swap_rb}) {
            // The longest row ends at 5 + 4 * 7 = 33, which leaves 31 marked bytes behind it.
            std::vector<uint8_t> buffer(64, 0xEE);
            routine(row.data(), buffer.data() + 5, count);
            for (int i = 0; i < 5; ++i)
                ASSERT_EQ(buffer[i], 0xEE);
            for (int i = 5 + 4 * count; i < 64; ++i)
                ASSERT_EQ(buffer[i], 0xEE) << "count " << count << ", byte " << i;
            for (int i = 0; i < count; ++i) {
                uint32_t got = 0;
                // Offset 5 is not aligned for a 32-bit read, so the pixel is copied out instead of
                // being read through a cast pointer.
                std::memcpy(&got, buffer.data() + 5 + 4 * i, 4);
                const uint32_t p = row[i];
                // The swap is worked out here on its own: red moves down 16 bits, blue moves up
                // 16, green stays and the top byte falls away.
                const uint32_t want = routine == convert_row_copy
                                          ? p
                                          : ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
                EXPECT_EQ(got, want) << "pixel " << i;
            }
        }
    }
}

TEST(RowConverter, SwapExchangesRedAndBlueAndClearsTheTopByte) {
    const uint32_t source = 0x12345678;
    uint32_t out = 0xFFFFFFFF;
    // Red 0x34 and blue 0x78 change places around green 0x56, and the 0x12 on top becomes 0.
    convert_row_swap_rb(&source, reinterpret_cast<uint8_t*>(&out), 1);
    EXPECT_EQ(out, 0x00785634u);
    convert_row_swap_rb(&source, reinterpret_cast<uint8_t*>(&out), -1);  // writes nothing
    EXPECT_EQ(out, 0x00785634u);
}

TEST(RowConverter, CopyKeepsTheTopByteAndHandlesLongRows) {
    std::vector<uint32_t> row(1003);
    for (size_t i = 0; i < row.size(); ++i)
        row[i] = static_cast<uint32_t>(i * 2654435761u);
    // One word more than the row needs, as a marker for writing past the end.
    std::vector<uint32_t> out(row.size() + 1, 0xEEEEEEEE);
    convert_row_copy(row.data(), reinterpret_cast<uint8_t*>(out.data()),
                     static_cast<int32_t>(row.size()));
    EXPECT_TRUE(std::equal(row.begin(), row.end(), out.begin()));
    EXPECT_EQ(out.back(), 0xEEEEEEEEu);
}

TEST(RowConverter, EmptyRoutinesLeaveTheSurfaceAlone) {
    const uint32_t row[4] = {1, 2, 3, 4};
    for (const format_case& f : known_formats) {
        if (f.expected == convert_row_copy || f.expected == convert_row_swap_rb)
            continue;
        // 16 bytes would hold the four pixels even at 32 bits each, so an unwanted write would
        // land inside the buffer and be seen.
        std::vector<uint8_t> buffer(16, 0xEE);
        f.expected(row, buffer.data(), 4);
        EXPECT_EQ(buffer, std::vector<uint8_t>(16, 0xEE));
    }
}

}  // namespace
}  // namespace plexo
