// Reading caller-ID lines: blocks as voice modems send them, and the lines
// that must not pass for one (they go to the off-line recovery instead).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/caller_id.h"
#include "platform/serial_channel.h"

namespace telomira {
namespace {

using Unavailable = CallerId::Unavailable;

CallerId idOf(std::string date, std::string time, std::string number, std::string name = {},
              Unavailable numberWhy = Unavailable::no, Unavailable nameWhy = Unavailable::no) {
    CallerId id;
    id.date = std::move(date);
    id.time = std::move(time);
    id.number = std::move(number);
    id.name = std::move(name);
    id.numberUnavailable = numberWhy;
    id.nameUnavailable = nameWhy;
    return id;
}

TEST(CallerIdLines, RealBlocksAreKeptWhole) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        CallerId expected;
    };
    CallerId withMessage = idOf("0101", "0000", "5551234");
    withMessage.message = "030735";
    const Case cases[] = {
        {"blanks around '='", {"DATE = 1220", "TIME = 1310", "NMBR = 5551234"}, idOf("1220", "1310", "5551234")},
        {"no blanks", {"DATE=0704", "TIME=0005", "NMBR=5551234", "NAME=SMITH JOHN"},
         idOf("0704", "0005", "5551234", "SMITH JOHN")},
        {"uneven blanks, trailing blanks", {"DATE =1231", "TIME= 2359 ", "NMBR  =  18005551234  "},
         idOf("1231", "2359", "18005551234")},
        {"a name with a comma", {"DATE = 1220", "TIME = 1310", "NMBR = 5551234", "NAME = SMITH, JOHN"},
         idOf("1220", "1310", "5551234", "SMITH, JOHN")},
        {"private caller", {"DATE = 1220", "TIME = 1310", "NMBR = P", "NAME = P"},
         idOf("1220", "1310", "", "", Unavailable::privateCaller, Unavailable::privateCaller)},
        {"out of area", {"DATE = 1220", "TIME = 1310", "NMBR = O", "NAME = O"},
         idOf("1220", "1310", "", "", Unavailable::outOfArea, Unavailable::outOfArea)},
        {"number given, name withheld", {"NMBR = 5551234", "NAME = P"},
         idOf("", "", "5551234", "", Unavailable::no, Unavailable::privateCaller)},
        {"dialable number in place of NMBR", {"DDN_NMBR = 555-1234"}, idOf("", "", "555-1234")},
        {"message", {"DATE = 0101", "TIME = 0000", "NMBR = 5551234", "MESG = 030735"}, withMessage},
        {"a name that is a single letter other than P or O", {"NAME = X"}, idOf("", "", "", "X")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CallerId id;
        for (const std::string& line : c.lines) EXPECT_TRUE(addCallerIdLine(id, line)) << line;
        EXPECT_EQ(id, c.expected);
        EXPECT_FALSE(id.empty());
    }
}

TEST(CallerIdLines, PartialAndMalformedLinesAreRefusedAndChangeNothing) {
    const char* refused[] = {
        "", "2", "0", "RING", "CONNECT 1200", "#$%&!~", "DATE", "DATE 1220", "NMBR 5551234", "= 1220",
        // partial: the line was cut before or inside its value
        "DATE =", "DATE = ", "NAM", "NAME =", "TIME = 13", "DATE = 122",
        // malformed values
        "DATE = 12200", "DATE = 1320", "DATE = 1200", "DATE = 0032", "DATE = 12-20", "TIME = 2400", "TIME = 1260",
        "TIME = 13:10", "NMBR = 555A234", "NMBR = -", "NMBR = Q", "NAME = SMITH\aJOHN", "MESG = \x7f",
        // unknown or misspelt tags
        "date = 1220", "FOO = 1", "DA TE = 1220", "NUMBER = 5551234", "XDATE = 1220",
    };
    const CallerId before = idOf("1220", "1310", "5551234", "SMITH JOHN");
    for (const char* line : refused) {
        CallerId id = before;
        EXPECT_FALSE(addCallerIdLine(id, line)) << "'" << line << "'";
        EXPECT_EQ(id, before) << "'" << line << "'";
    }
}

TEST(CallerIdLines, ALaterLineReplacesWhatAnEarlierOneSaid) {
    CallerId id;
    ASSERT_TRUE(addCallerIdLine(id, "NMBR = P"));
    ASSERT_TRUE(addCallerIdLine(id, "NMBR = 5551234"));
    EXPECT_EQ(id.number, "5551234");
    EXPECT_EQ(id.numberUnavailable, Unavailable::no);
    ASSERT_TRUE(addCallerIdLine(id, "NMBR = O"));
    EXPECT_EQ(id.number, "");
    EXPECT_EQ(id.numberUnavailable, Unavailable::outOfArea);
    EXPECT_TRUE(CallerId{}.empty());
}

// A device that hands out a fixed text, as much as is asked for at a time.
class TextDevice : public SerialDevice {
public:
    explicit TextDevice(std::string text) : text_(std::move(text)) {}
    void open(const std::string&) override { open_ = true; }
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }
    void write(std::string_view) override {}
    std::size_t read(char* buffer, std::size_t max) override {
        const std::size_t n = text_.copy(buffer, max);
        text_.erase(0, n);
        return n;
    }
    std::string path() const override { return "text"; }
    bool awaitingDevice() const override { return false; }

private:
    std::string text_;
    bool open_ = false;
};

TEST(CallerIdLines, TheChannelGivesTheRestOfALineWithItsBlanksAndCommas) {
    TextDevice device("\r\nNAME = SMITH, JOHN,JR\r\nNMBR = 5551234\r\n2\rMESG = A,\r\nNAME = DOE, JA");
    SerialChannel channel(device);
    channel.openSerial("COM2:1200,N,8,1");
    channel.pump(0);
    using End = SerialChannel::ItemEnd;

    EXPECT_EQ(channel.takeItem(false), "NAME = SMITH");
    EXPECT_EQ(channel.lastItemEnd(), End::comma);
    EXPECT_EQ(channel.takeRestOfLine(false), " JOHN,JR");
    EXPECT_EQ(channel.takeItem(false), "NMBR = 5551234");
    EXPECT_EQ(channel.lastItemEnd(), End::lineEnd);
    EXPECT_EQ(channel.takeItem(false), "2");
    // A comma right before the line end: the rest is empty and the next
    // line stays whole.
    EXPECT_EQ(channel.takeItem(false), "MESG = A");
    EXPECT_EQ(channel.takeRestOfLine(false), "");
    EXPECT_EQ(channel.takeItem(false), "NAME = DOE");
    // A line still missing its end is there only when asked for as partial.
    EXPECT_EQ(channel.takeRestOfLine(false), std::nullopt);
    EXPECT_EQ(channel.takeRestOfLine(true), " JA");
    EXPECT_EQ(channel.lastItemEnd(), End::unended);
    EXPECT_EQ(channel.takeRestOfLine(true), "");
}

}  // namespace
}  // namespace telomira
