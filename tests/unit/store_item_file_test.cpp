// The item syntax of the data files: what the reader takes from each kind of
// input, how it fails, that it never hangs or crashes on arbitrary bytes,
// and that the writer's output reads back.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "store/item_file.h"

namespace telomira {
namespace {

// The 16-bit pair is the range a Number or Fails uses unless its case names another. The 64-bit
// pair is the widest that can be asked for, so a failure under it comes from the item itself and
// not from a narrower limit.
constexpr std::int64_t int16Min = std::numeric_limits<std::int16_t>::min();
constexpr std::int64_t int16Max = std::numeric_limits<std::int16_t>::max();
constexpr std::int64_t int64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t int64Max = std::numeric_limits<std::int64_t>::max();

// A read asked of the reader, and what it must give.
struct Number {
    std::int64_t expected;
    // Both bounds are inclusive and go to readNumber as they stand: Number{7} is read with -32768
    // to 32767, so a case that expects a larger value must bring its own range.
    std::int64_t minimum = int16Min, maximum = int16Max;
};
struct Text {
    std::string expected;
};
// A read that must throw ItemReadError and leave the position alone. The next entry of the same
// case therefore meets the same item again: for ",4" the failed number is followed by Text{""} and
// then Number{4}.
struct Fails {
    // False asks for readText instead, and the range below is then not used.
    bool asNumber = true;
    std::int64_t minimum = int16Min, maximum = int16Max;
};
using Read = std::variant<Number, Text, Fails>;

struct ReadCase {
    // Becomes the suffix of the generated test's name, so it must be unique in the suite and hold
    // only characters that googletest accepts there.
    const char* name;
    std::string content;
    // Run in order on one reader, each starting where the one before left off.
    std::vector<Read> reads;
    // False where the last read fails on an item that is still there, as for "32768"; a read that
    // fails because nothing is left still ends with true.
    bool endsAtEnd;  // atEnd() after the reads
};

class ItemReaderCases : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ItemReaderCases, ReadsTheItemsInOrder) {
    const ReadCase& c = GetParam();
    ItemReader reader(c.content);
    for (std::size_t i = 0; i < c.reads.size(); ++i) {
        SCOPED_TRACE("read " + std::to_string(i + 1));
        const Read& read = c.reads[i];
        if (auto* number = std::get_if<Number>(&read)) {
            EXPECT_EQ(reader.readNumber(number->minimum, number->maximum), number->expected);
        } else if (auto* text = std::get_if<Text>(&read)) {
            EXPECT_EQ(reader.readText(), text->expected);
        } else {
            const Fails& fails = std::get<Fails>(read);
            // Taken before the throwing call, since a failed read has to be compared with where it
            // began.
            const std::size_t before = reader.position();
            if (fails.asNumber) {
                EXPECT_THROW(reader.readNumber(fails.minimum, fails.maximum), ItemReadError);
            } else {
                EXPECT_THROW(reader.readText(), ItemReadError);
            }
            EXPECT_EQ(reader.position(), before) << "a failed read moved the position";
        }
    }
    EXPECT_EQ(reader.atEnd(), c.endsAtEnd);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Syntax, ItemReaderCases,
    ::testing::Values(
        ReadCase{"CrLfLines", "1,2\r\n\"a\",3\r\n", {Number{1}, Number{2}, Text{"a"}, Number{3}}, true},
        ReadCase{"CrOnlyLines", "1\r\"a\"\r2\r", {Number{1}, Text{"a"}, Number{2}}, true},
        ReadCase{"LfOnlyLines", "1\n\"a\"\n2\n", {Number{1}, Text{"a"}, Number{2}}, true},
        ReadCase{"LastLineWithoutEnd", "7,\"x\"", {Number{7}, Text{"x"}}, true},
        ReadCase{"LeadingAndTrailingBlanksOfNumbers", "  12  ,\t-3\r\n", {Number{12}, Number{-3}}, true},
        ReadCase{"QuotedTextKeepsCommasAndBlanks", "\" a, b \",5\r\n", {Text{" a, b "}, Number{5}}, true},
        ReadCase{"BlanksBeforeTheQuoteAreSkipped", "   \"x\"\r\n", {Text{"x"}}, true},
        ReadCase{"EmptyQuotedText", "\"\",\"\"\r\n", {Text{""}, Text{""}}, true},
        ReadCase{"RestAfterClosingQuoteIsSkipped", "\"ab\"cd,9\r\n", {Text{"ab"}, Number{9}}, true},
        ReadCase{"UnterminatedQuoteRunsToItsLineEnd",
                 "\"Tones - Code:, more\r\n3,\"next\"\r\n",
                 {Text{"Tones - Code:, more"}, Number{3}, Text{"next"}},
                 true},
        ReadCase{"UnterminatedQuoteAtTheEnd", "\"abc", {Text{"abc"}}, true},
        ReadCase{"UnquotedTextRunsToTheComma", "  COM2:,N\r\n", {Text{"COM2:"}, Text{"N"}}, true},
        ReadCase{"NumberReadAsText", "42\r\n", {Text{"42"}}, true},
        ReadCase{"EmptyLineIsAnEmptyItem", "\r\n5\r\n", {Text{""}, Number{5}}, true},
        ReadCase{"NulBytesAreOrdinaryCharacters", std::string("\"a\0b\"\r\n", 7), {Text{std::string("a\0b", 3)}},
                 true},
        ReadCase{"RangeBoundsAreAccepted", "-32768,32767\r\n", {Number{int16Min}, Number{int16Max}}, true},
        ReadCase{"Int64Bounds", "-9223372036854775808,9223372036854775807",
                 {Number{int64Min, int64Min, int64Max}, Number{int64Max, int64Min, int64Max}}, true},
        ReadCase{"JustOutsideTheRangeFails", "32768\r\n", {Fails{}}, false},
        ReadCase{"BelowTheMinimumFails", "0\r\n", {Fails{true, 1, 5}, Number{0}}, true},
        ReadCase{"HugeNumberFailsEvenForTheWidestRange", "99999999999999999999999999\r\n",
                 {Fails{true, int64Min, int64Max}}, false},
        ReadCase{"JustBelowInt64Fails", "-9223372036854775809", {Fails{true, int64Min, int64Max}}, false},
        ReadCase{"QuotedNumberIsNotANumber", "\"12\"\r\n", {Fails{}, Text{"12"}}, true},
        ReadCase{"TrailingGarbageIsNotANumber", "12abc,4\r\n", {Fails{}}, false},
        ReadCase{"SignWithoutDigitsIsNotANumber", "-,4\r\n", {Fails{}}, false},
        // A number is a decimal number converted to the integer asked for.
        ReadCase{"PlusSignAndZeroFraction", "+30,30.0, +30.00 \r\n", {Number{30}, Number{30}, Number{30}}, true},
        ReadCase{"FractionRoundsToTheNearest", "2.4,2.6,2.51,-2.6,.7,7.\r\n",
                 {Number{2}, Number{3}, Number{3}, Number{-3}, Number{1}, Number{7}}, true},
        ReadCase{"HalfRoundsToTheEvenNeighbour", "1.5,2.5,-0.5,-3.5\r\n",
                 {Number{2}, Number{2}, Number{0}, Number{-4}}, true},
        ReadCase{"RoundingCanLeaveTheRange", "32767.4,32767.5\r\n", {Number{int16Max}, Fails{}}, false},
        ReadCase{"PointWithoutDigitsIsNotANumber", ".,+,4\r\n", {Fails{}}, false},
        ReadCase{"TwoPointsAreNotANumber", "1.2.3,4\r\n", {Fails{}}, false},
        ReadCase{"TwoSignsAreNotANumber", "+-3,4\r\n", {Fails{}}, false},
        ReadCase{"EmptyItemIsNotANumber", ",4\r\n", {Fails{}, Text{""}, Number{4}}, true},
        ReadCase{"TwoNumbersInOneItemFail", "1 2\r\n", {Fails{}}, false},
        ReadCase{"ReadingPastTheLastItemFails", "1\r\n", {Number{1}, Fails{true}, Fails{false}}, true},
        ReadCase{"EmptyContentHasNoItem", "", {Fails{true}, Fails{false}}, true}),
    [](const ::testing::TestParamInfo<ReadCase>& info) { return std::string(info.param.name); });
// clang-format on

TEST(ItemWriter, WritesTheFileSyntax) {
    // The expected bytes show the separators: a comma only between two items of a line, none
    // before the first or after the last, and CR LF for each endLine. Texts are quoted even when
    // they look like numbers ("1200") or are empty; numbers stand bare.
    ItemWriter writer;
    writer.text("1200");
    writer.number(-5);
    writer.number(0);
    writer.endLine();
    writer.number(7);
    writer.endLine();
    writer.text("");
    writer.endLine();
    EXPECT_EQ(writer.content(), "\"1200\",-5,0\r\n7\r\n\"\"\r\n");
}

TEST(ItemWriter, ATextThatCannotBeStoredFaithfullyKeepsTheLayout) {
    // A double quote or a line end inside a text would end the item early
    // and shift every item after it.
    ItemWriter writer;
    // The double quote becomes an apostrophe, and CR and LF become one blank each, which gives the
    // two blanks between Z and X. The comma stays, because inside quotes it does not end the item.
    writer.text("AT\"Z\r\nX,Y");
    writer.number(3);
    writer.endLine();
    EXPECT_EQ(writer.content(), "\"AT'Z  X,Y\",3\r\n");
    ItemReader reader(writer.content());
    EXPECT_EQ(reader.readText(), "AT'Z  X,Y");
    EXPECT_EQ(reader.readNumber(0, 9), 3);
    EXPECT_TRUE(reader.atEnd());
}

// Random records written and read back: every text without a double quote
// or line end, every number, survives exactly.
TEST(ItemWriter, RandomRecordsReadBack) {
    // The fixed seed makes the records the same on each run with the same standard library, so a
    // failure can be repeated.
    std::mt19937 random(20261220);
    // The bytes are drawn as int because uniform_int_distribution is not defined for character
    // types.
    std::uniform_int_distribution<int> byte(0, 255), length(0, 40), kind(0, 2);
    std::uniform_int_distribution<std::int64_t> number(int64Min, int64Max);
    for (int round = 0; round < 200; ++round) {
        std::vector<std::variant<std::int64_t, std::string>> items;
        ItemWriter writer;
        bool lineHasItems = false;
        // Gives 1 to 12 items: a draw of 24 makes 1, a draw of 40 makes 5. The count is drawn
        // once, in the loop's initialiser.
        for (int i = 0, n = length(random) % 12 + 1; i < n; ++i) {
            // A line is ended only once it holds an item. An empty line would read back as an
            // extra empty text that is not in items, and every later comparison would be out of
            // step.
            if (lineHasItems && kind(random) == 0) {
                writer.endLine();
                lineHasItems = false;
            }
            lineHasItems = true;
            if (kind(random) == 0) {
                items.emplace_back(number(random));
                writer.number(std::get<std::int64_t>(items.back()));
            } else {
                std::string text;
                for (int k = length(random); k > 0; --k) {
                    char c = static_cast<char>(byte(random));
                    // The writer replaces these three characters, so they are left out to let the
                    // comparison be exact. The text can thus be shorter than the length drawn, or
                    // empty.
                    if (c != '"' && c != '\r' && c != '\n') text += c;
                }
                items.emplace_back(text);
                writer.text(text);
            }
        }
        // Each pass adds an item after any line end it writes, so this last line is never empty.
        writer.endLine();
        ItemReader reader(writer.content());
        for (const auto& item : items) {
            if (auto* value = std::get_if<std::int64_t>(&item)) {
                // ASSERT rather than EXPECT: after one wrong item the reader may be out of step,
                // and further mismatches would say nothing new.
                ASSERT_EQ(reader.readNumber(int64Min, int64Max), *value) << writer.content();
            } else {
                ASSERT_EQ(reader.readText(), std::get<std::string>(item)) << writer.content();
            }
        }
    }
}

// Arbitrary bytes (biased towards the characters that matter to the syntax):
// every read either moves forward or fails without moving, so reading until
// the end or the first failure always terminates within the content.
TEST(ItemReader, ArbitraryBytesNeverStallOrOverrun) {
    std::mt19937 random(4815093);
    const std::string special = "\",\r\n -0123456789\t";
    std::uniform_int_distribution<int> byte(0, 255), pick(0, 3), length(0, 300);
    // Both bounds of the distribution are inclusive, hence the size less one.
    std::uniform_int_distribution<std::size_t> which(0, special.size() - 1);
    for (int round = 0; round < 3000; ++round) {
        std::string content;
        for (int k = length(random); k > 0; --k) {
            // One character in four is an arbitrary byte; the other three come from special, so
            // that quotes, separators and digits meet often.
            content += pick(random) == 0 ? static_cast<char>(byte(random)) : special[which(random)];
        }
        ItemReader reader(content);
        int reads = 0;
        while (!reader.atEnd()) {
            const std::size_t before = reader.position();
            try {
                if (pick(random) % 2 == 0) {
                    reader.readText();
                } else {
                    reader.readNumber(int16Min, int16Max);
                }
            } catch (const ItemReadError&) {
                // Checked before the text read below moves the reader. An ItemReadError from that
                // second read is not caught by this handler, so it fails the test.
                ASSERT_EQ(reader.position(), before);
                // Texts can always be read where a number failed.
                reader.readText();
            }
            // Holds for both ways through the loop, a first read that succeeded or the text read
            // after a failure, and is what makes the loop end.
            ASSERT_GT(reader.position(), before);
            ASSERT_LE(reader.position(), content.size());
            // With at least one byte used per pass, there can be no more passes than bytes.
            ASSERT_LE(++reads, static_cast<int>(content.size()));
        }
    }
}

// A text longer than any setting holds is damage: an 8 MB line without its
// closing quote fails at once and leaves the reader where it was; the
// longest accepted text still reads whole.
TEST(ItemReader, AnOverlongTextIsAReadFailure) {
    // Three ways to be too long: a quote that is never closed, a closed quoted text one character
    // over the limit, and an unquoted text one over.
    for (const std::string& content :
         {"\"" + std::string(8 * 1024 * 1024, 'x'), "\"" + std::string(ItemReader::maxTextLength + 1, 'x') + "\"\r\n",
          std::string(ItemReader::maxTextLength + 1, 'x')}) {
        ItemReader reader(content);
        // Only the size goes into the message; the content can be 8 MB.
        EXPECT_THROW(reader.readText(), ItemReadError) << content.size();
        EXPECT_EQ(reader.position(), 0u);
    }
    const std::string longest(ItemReader::maxTextLength, 'x');
    const std::string record = "\"" + longest + "\",7\r\n";
    ItemReader reader(record);
    EXPECT_EQ(reader.readText(), longest);
    // Reading the 7 shows that the longest text was taken up to and including its closing quote
    // and comma, with nothing left over.
    EXPECT_EQ(reader.readNumber(0, 9), 7);
}

}  // namespace
}  // namespace telomira
