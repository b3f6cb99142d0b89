// Reading caller-ID lines: blocks as voice modems send them, damaged by line
// noise, and the lines that must not pass for one (they go to the off-line
// recovery instead).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/caller_id.h"
#include "platform/serial_channel.h"
#include "unit/text_device.h"

namespace telomira {
namespace {

using Unavailable = CallerId::Unavailable;

// Feeds caller-ID text line by line through isCallerIdLine and addCallerIdLine and checks what
// gathers in one CallerId. idOf builds the expected value, and a field it isn't given stays empty
// or Unavailable::no. State builds up across the lines of a block, so their order counts: a later
// line can replace a field set earlier, while a refused line must leave the id as it was. The last
// test goes one step back, to SerialChannel, which cuts items at commas and must still hand over
// the rest of a name that holds one.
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

TEST(CallerIdLines, EveryLineOfABlockIsTakenAndWhatItSaysKeptCleaned) {
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        CallerId expected;
    };
    // idOf has no parameter for the message, so this expected value gets it separately.
    CallerId withMessage = idOf("0101", "0000", "5551234");
    withMessage.message = "030735";
    // A line may be accepted while its value is dropped. In the damaged row 13X0 holds a letter,
    // 1320 would be month 13, 2400 would be hour 24 and "-" has no digit left once signs go, so
    // only DOE JANE remains.
    const Case cases[] = {
        {"blanks around '='", {"DATE = 1220", "TIME = 1310", "NMBR = 5551234"}, idOf("1220", "1310", "5551234")},
        {"uneven blanks, trailing blanks",
         {"DATE =1231", "TIME= 2359 ", "NMBR  =  18005551234  "},
         idOf("1231", "2359", "18005551234")},
        {"a name with a comma", {"NMBR = 5551234", "NAME = SMITH, JOHN"}, idOf("", "", "5551234", "SMITH, JOHN")},
        {"a voice modem's block, other tags and <NONE> passed over",
         {"DATE=1221", "TIME=0725", "NAME=SMITH_JOHN", "NMBR=5551234", "ANID=<NONE>", "USER=<NONE>", "PASS=<NONE>",
          "CDID=<NONE>", "NDID=100"},
         idOf("1221", "0725", "5551234", "SMITH_JOHN")},
        {"nothing sent", {"DATE=<NONE>", "NMBR=<NONE>", "NAME=<NONE>", "NMBR =", "NAME = ", "MESG="}, CallerId{}},
        {"private caller",
         {"NMBR = P", "NAME = P"},
         idOf("", "", "", "", Unavailable::privateCaller, Unavailable::privateCaller)},
        {"out of area", {"NMBR = O", "NAME = O"}, idOf("", "", "", "", Unavailable::outOfArea, Unavailable::outOfArea)},
        {"number given, name withheld",
         {"NMBR = 5551234", "NAME = P"},
         idOf("", "", "5551234", "", Unavailable::no, Unavailable::privateCaller)},
        {"a written number loses its signs", {"NMBR = (555)123-4567"}, idOf("", "", "5551234567")},
        {"dialable number in place of NMBR", {"DDN_NMBR = +1 555.123 4567"}, idOf("", "", "+15551234567")},
        {"message", {"DATE = 0101", "TIME = 0000", "NMBR = 5551234", "MESG = 030735"}, withMessage},
        {"a name that is a single letter other than P or O", {"NAME = X"}, idOf("", "", "", "X")},
        {"noise bytes dropped",
         {"NMBR=555\a1234", "NA\x01ME=SMITH\x01\x7f JOHN", "\x85TIME=1310"},
         idOf("", "1310", "5551234", "SMITH JOHN")},
        {"Latin-1 letters of a name kept", {"NAME=M\xDCLLER Jos\xE9"}, idOf("", "", "", "M\xDCLLER Jos\xE9")},
        {"UTF-8 letters of a name kept",
         {"NAME=M\xC3\x9CLLER Jos\xC3\xA9"},
         idOf("", "", "", "M\xC3\x9CLLER Jos\xC3\xA9")},
        {"damaged values dropped, the rest kept",
         {"NMBR=55512Z4", "NAME=DOE JANE", "DATE = 13X0", "TIME = 2400", "DATE = 1320", "TIME = 13:10", "NMBR = -"},
         idOf("", "", "", "DOE JANE")},
        {"a damaged number leaves the good one before it",
         {"NMBR = 5551234", "DDN_NMBR = 555A234"},
         idOf("", "", "5551234")},
        {"unknown and partial tags",
         {"FOO = 1", "XDATE = 1220", "NUMBER = 5551234", "DATE =", "X_1=", "NMBR=P"},
         idOf("", "", "", "", Unavailable::privateCaller)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CallerId id;
        for (const std::string& line : c.lines) {
            // Both calls must answer true even for unknown tags and dropped values: the result
            // tells the line's shape, not whether a field was stored.
            EXPECT_TRUE(isCallerIdLine(line)) << line;
            EXPECT_TRUE(addCallerIdLine(id, line)) << line;
        }
        EXPECT_EQ(id, c.expected);
    }
}

TEST(CallerIdLines, TextOfAnotherShapeIsRefusedAndChangesNothing) {
    // A line needs a tag of capitals directly before its '=', apart from blanks around the sign.
    // Small letters, a blank inside the tag, a leading '+' or a missing '=' make it something
    // else.
    const char* refused[] = {
        "",
        "2",
        "0",
        "RING",
        "CONNECT 1200",
        "#$%&!~",
        "DATE",
        "DATE 1220",
        "NMBR 5551234",
        "= 1220",
        "NAM",
        "date = 1220",
        "DA TE = 1220",
        "Nmbr = 5551234",
        "+VCID=1",
    };
    // The id starts out filled, so a refused line that cleared a field would show.
    const CallerId before = idOf("1220", "1310", "5551234", "SMITH JOHN");
    for (const char* line : refused) {
        // Each line gets a fresh copy, so one failure can't spill into the next check.
        CallerId id = before;
        EXPECT_FALSE(isCallerIdLine(line)) << "'" << line << "'";
        EXPECT_FALSE(addCallerIdLine(id, line)) << "'" << line << "'";
        EXPECT_EQ(id, before) << "'" << line << "'";
    }
}

// One id goes through all three lines. A number must clear the reason it was missing, and a reason
// must clear the number, or the id would claim both at once.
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

TEST(CallerIdLines, TheChannelGivesTheRestOfALineWithItsBlanksAndCommas) {
    // Covers CR LF, a bare CR after "2", a comma right before a line end, and a last line without
    // any end.
    TextDevice device("\r\nNAME = SMITH, JOHN,JR\r\nNMBR = 5551234\r\n2\rMESG = A,\r\nNAME = DOE, JA");
    SerialChannel channel(device);
    channel.openSerial("COM2:1200,N,8,1");
    channel.pump(0);
    using End = SerialChannel::ItemEnd;

    // The CR LF at the start gives no empty item. The comma that ends the item is in neither part,
    // so whoever joins "NAME = SMITH" and " JOHN,JR" has to put it back.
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
    // The refused request above took nothing away, so " JA" is still there. Once it is taken,
    // asking again gives an empty string.
    EXPECT_EQ(channel.takeRestOfLine(true), " JA");
    EXPECT_EQ(channel.lastItemEnd(), End::unended);
    EXPECT_EQ(channel.takeRestOfLine(true), "");
}

}  // namespace
}  // namespace telomira
