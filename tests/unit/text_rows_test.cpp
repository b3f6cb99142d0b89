/*
 * Checks how breakIntoRows splits a text into rows of limited width. Rows end between words where
 * possible, a longer word is cut (22 characters at width 10 give 10, 10 and 2), and blank text or
 * width 0 gives no rows.
 */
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

}  // namespace
}  // namespace telomira
