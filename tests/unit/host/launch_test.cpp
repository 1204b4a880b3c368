// launch_test.cpp
// The launch statement: every file name becomes a literal that denotes exactly it.
#include <gtest/gtest.h>

#include "host/launch.h"

namespace {

TEST(Launch, DefaultAndPlainNames) {
    EXPECT_EQ(plexo::launch_statement("main.py"), "execfile('main.py')");
    EXPECT_EQ(plexo::launch_statement("../games/a b/Main.PY"), "execfile('../games/a b/Main.PY')");
}

TEST(Launch, EscapesEverythingThatCouldChangeTheStatement) {
    struct {
        std::string name;
        std::string literal;
    } cases[] = {
        {"it's.py", R"('it\'s.py')"},
        {R"(dir\new.py)", R"('dir\\new.py')"},
        {R"(a\'); import os; #)", R"('a\\\'); import os; #')"},
        {"new\nline.py", R"('new\x0aline.py')"},
        {std::string("nul\0byte", 8), R"('nul\x00byte')"},
        {"tab\tcr\r.py", R"('tab\x09cr\x0d.py')"},
        {"caf\xe9\xff.py", R"('caf\xe9\xff.py')"},
        {"del\x7f", R"('del\x7f')"},
        {"", "''"},
        {"\"quoted\" ~", R"('"quoted" ~')"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plexo::python_string_literal(c.name), c.literal) << "name: " << c.name;
        EXPECT_EQ(plexo::launch_statement(c.name), "execfile(" + c.literal + ")");
    }
}

TEST(Launch, EveryByteRoundTripsThroughTheLiteralGrammar) {
    // Decode the literal with Python 2's escape rules for '\\', '\'' and '\xHH' and
    // check that all 256 bytes come back, and that nothing but printable ASCII is left bare.
    std::string all;
    for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
    std::string lit = plexo::python_string_literal(all);
    ASSERT_GE(lit.size(), 2u);
    ASSERT_EQ(lit.front(), '\'');
    ASSERT_EQ(lit.back(), '\'');
    std::string decoded;
    for (size_t i = 1; i + 1 < lit.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(lit[i]);
        ASSERT_TRUE(c >= 0x20 && c < 0x7f) << "bare byte " << int(c);
        ASSERT_NE(c, '\'') << "unescaped quote at " << i;
        if (c != '\\') {
            decoded += static_cast<char>(c);
            continue;
        }
        char e = lit[++i];
        if (e == '\\' || e == '\'') {
            decoded += e;
        } else {
            ASSERT_EQ(e, 'x');
            decoded += static_cast<char>(std::stoi(lit.substr(i + 1, 2), nullptr, 16));
            i += 2;
        }
    }
    EXPECT_EQ(decoded, all);
}

}  // namespace
