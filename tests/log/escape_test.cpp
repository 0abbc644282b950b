/*
 * Checks that control characters in logged text come out as visible escapes. One test hands
 * strings straight to escape_controls and compares the exact bytes. The other sends a message
 * through init, logger and flush and reads back what reached stderr, so it also covers the way
 * from a call site to the written line.
 */
#include "log/escape.h"
#include "log/log.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace {

TEST(LogEscape, ControlCharactersBecomeVisibleEscapes)
{
    struct Case {
        char const* name;
        std::string in;
        std::string out;
    };
    // The explicit length 3 keeps the NUL, since a string built from the bare literal would end
    // after "a". Literals such as "\x9b" "31m" are split because a hex escape takes in every hex
    // digit that follows it.
    Case const cases[] = {
        { "plain text stays", "room 12: hello", "room 12: hello" },
        { "a line break cannot start a line", "x\n2026-12-26 ERROR forged", "x\\n2026-12-26 ERROR forged" },
        { "carriage return and tab", "a\rb\tc", "a\\rb\\tc" },
        { "NUL in the middle", std::string("a\0b", 3), "a\\x00b" },
        { "terminal escape", "\x1b[31mred\x1b[0m", "\\x1B[31mred\\x1B[0m" },
        { "DEL", "a\x7f", "a\\x7F" },
        { "C1 control as UTF-8", "a\xc2\x9b" "31m", "a\\u{9B}31m" },
        { "printable non-ASCII stays", "caf\xc3\xa9 \xf0\x9f\x98\x80", "caf\xc3\xa9 \xf0\x9f\x98\x80" },
        { "a lone continuation byte", "a\x9b" "b", "a\\x9Bb" },
        { "a broken lead keeps the byte after it", "\xe2\x28", "\\xE2(" },
        { "cut inside a character", "ab\xe2\x82", "ab\\xE2\\x82" },
        { "backslash stays", "a\\nb", "a\\nb" },
    };
    for (auto const& c : cases)
        EXPECT_EQ(logging::escape_controls(c.in), c.out) << c.name;
}

TEST(LogEscape, TheProgramsSinkWritesOneLinePerMessage)
{
    // Whatever a call site passes on, the line the program writes holds no
    // raw control character but the line end.
    logging::init(logging::parse_filter("info"), logging::ColorStyle::Never);
    testing::internal::CaptureStderr();
    auto& log = logging::logger("moravine_core::escape_test");
    log.warn("reply: {}", "bad\n2026-12-26T00:00:00.000 ERROR moravine_core::net: forged\x1b[2J");
    log.flush();
    auto written = testing::internal::GetCapturedStderr();
    std::vector<std::string> lines;
    std::istringstream stream(written);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    // A raw line break in the message would make getline return two lines here.
    ASSERT_EQ(lines.size(), 1u) << written;
    EXPECT_NE(lines[0].find("reply: bad\\n2026-12-26T00:00:00.000 ERROR moravine_core::net: forged\\x1B[2J"), std::string::npos)
        << lines[0];
}

}
