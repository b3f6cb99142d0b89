#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text_values.h"

namespace telomira {
namespace {

TEST(TextRows, LongTextsBreakAfterTheLastWordThatFits) {
    struct Case {
        std::string text;
        std::size_t width;
        std::vector<std::string> rows;
    };
    const Case cases[] = {
        {"", 10, {}},
        {"fits", 10, {"fits"}},
        {"exactly 10", 10, {"exactly 10"}},
        {"serial device /dev/x: gone", 14, {"serial device", "/dev/x: gone"}},
        {"a blank at the break", 7, {"a blank", "at the", "break"}},
        {"/dev/serial/by-id/long", 10, {"/dev/seria", "l/by-id/lo", "ng"}},
        {"ab   cd", 3, {"ab", "cd"}},
        {"     ", 3, {}},
        {"no room", 0, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(breakIntoRows(c.text, c.width), c.rows) << c.text << " in " << c.width;
}

// What goes to a terminal or an environment: no control character a
// terminal could take for an escape sequence, in any encoding of it.
TEST(TextRows, PrintableTextKeepsCharactersAndBlanksEveryControl) {
    const struct {
        std::string text;
        std::string printable;
    } cases[] = {
        {"M\xC3\xBCLLER Jos\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\x9E",
         "M\xC3\xBCLLER Jos\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\x9E"},
        {"\x1b[2J\x1b]0;title\x07\r\n\x7f", " [2J ]0;title    "},
        {"C1 \xC2\x9B"
         "2J",
         "C1  2J"},  // U+009B, the one-byte CSI
        {"stray \x9B"
         "2J",
         "stray ?2J"},                              // not UTF-8: no terminal reads it as CSI
        {"overlong \xE0\x82\x9B", "overlong ???"},  // U+009B in three bytes
        {"overlong \xC0\x80", "overlong ??"},
        {"beyond \xF4\x90\x80\x80", "beyond ????"},
        {"cut \xC3", "cut ?"},
        {std::string("N\0UL", 4), "N UL"},
    };
    for (const auto& c : cases) EXPECT_EQ(printableText(c.text), c.printable) << c.text;
}

}  // namespace
}  // namespace telomira
