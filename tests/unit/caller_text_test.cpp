// A caller's name in the encoding it came in: UTF-8 where it is valid UTF-8,
// Latin-1 otherwise, given to the events as UTF-8 and to the screen as code
// page 437, its control characters dropped in its own encoding.
#include <gtest/gtest.h>

#include <string>

#include "core/caller_text.h"

namespace telomira {
namespace {

TEST(CallerText, ValidUtf8IsTakenAsUtf8AndAnyOtherTextAsLatin1) {
    struct Case {
        const char* what;
        std::string sent, utf8, cp437;
    };
    const std::string mullerUtf8 = "M\xC3\x9CLLER Jos\xC3\xA9";
    const Case cases[] = {
        {"ASCII", "SMITH, JOHN", "SMITH, JOHN", "SMITH, JOHN"},
        {"Latin-1", "M\xDCLLER Jos\xE9", mullerUtf8, "M\x9ALLER Jos\x82"},
        {"UTF-8", mullerUtf8, mullerUtf8, "M\x9ALLER Jos\x82"},
        {"UTF-8 letters code page 437 lacks", "\xC5\x81ukasz \xE6\x9D\x8E \xF0\x9F\x93\x9E",
         "\xC5\x81ukasz \xE6\x9D\x8E \xF0\x9F\x93\x9E", "?ukasz ? ?"},
        {"an overlong form is no UTF-8", "A\xC0\xAF", "A\xC3\x80\xC2\xAF", "A??"},
        {"a sequence cut short is no UTF-8", "Jos\xC3", "Jos\xC3\x83", "Jos?"},
        {"a surrogate is no UTF-8", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80", "\xA1\xFF?"},
        {"a letter past U+10FFFF is no UTF-8", "\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xC2\x80\xC2\x80", "\x93???"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(callerTextToUtf8(c.sent), c.utf8);
        EXPECT_EQ(callerTextToCp437(c.sent), c.cp437);
    }
}

TEST(CallerText, ControlCharactersGoInTheEncodingTheTextCameIn) {
    struct Case {
        const char* what;
        std::string sent, kept;
    };
    const Case cases[] = {
        {"ASCII controls and DEL", "SMITH\x01\x7F JOHN\a", "SMITH JOHN"},
        {"a C1 control in Latin-1", "M\x85\xDCLLER", "M\xDCLLER"},
        {"a C1 control in UTF-8, the letters' own bytes kept", "M\xC2\x85\xC3\x9CLLER", "M\xC3\x9CLLER"},
    };
    for (const Case& c : cases) EXPECT_EQ(withoutControls(c.sent), c.kept) << c.what;
}

}  // namespace
}  // namespace telomira
