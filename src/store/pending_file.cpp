/*
 * Turns waiting pages into line-based text and back, and reads or replaces the file that holds it.
 * The table from pageFields() drives both directions: pendingFileText() writes a line for each
 * entry, and PendingReader looks keys up in it, so a field added there is both written and
 * demanded on reading. Reading is all or nothing: a bad line, a missing or repeated field, or a
 * last line without its line end discards the pages already parsed, and the number of the line
 * where reading stopped goes into the problem text.
 */
#include "store/pending_file.h"

#include <array>
#include <charconv>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <set>

#include "core/events.h"
#include "core/program.h"
#include "core/wall_time.h"
#include "core/text_values.h"
#include "platform/platform_error.h"

namespace telomira {
namespace {

constexpr std::string_view firstLine = "telomira pending pages 1";
constexpr std::string_view pageStart = "page";
constexpr std::string_view pageEnd = "end";
constexpr std::string_view dialKey = "dial";
// A file of a few pages is a few hundred bytes; one larger is not ours.
constexpr std::size_t pendingFileByteCap = 64 * 1024;

// A value stays on its line: a control character would end or split it.
std::string lineValue(std::string_view text) { return controlsAsBlanks(text); }

// The whole text must be one number: "12x", " 5", "+5" and an empty text all give nothing. It is
// parsed in 64 bits and checked against T before the cast, so 70000 for a 16-bit T is refused
// instead of wrapping round.
template <class T>
std::optional<T> numberOf(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max()) return std::nullopt;
    return static_cast<T>(value);
}

constexpr std::array<std::pair<CallerId::Unavailable, std::string_view>, 3> withheldWords{{
    {CallerId::Unavailable::no, "no"},
    {CallerId::Unavailable::privateCaller, "private"},
    {CallerId::Unavailable::outOfArea, "out-of-area"},
}};

std::string withheldWord(CallerId::Unavailable value) {
    for (const auto& [unavailable, word] : withheldWords)
        if (unavailable == value) return std::string(word);
    // A value without an entry in the table is written as "no", a word the reader accepts, so the
    // page stays readable.
    return "no";
}

// One line of a page: its key, how it is written and how it is read back
// (false for a value that does not fit).
struct PageField {
    std::string_view key;
    std::function<std::string(const WaitingPage&, int utcOffsetSeconds)> write;
    std::function<bool(WaitingPage&, std::string_view)> read;
};

// T is deduced from the member, so the range accepted on reading follows the member's own type. A
// value that does not fit leaves the member as it was and fails the line.
template <class T>
PageField numberField(std::string_view key, T PageAfterFault::*member) {
    return {key, [member](const WaitingPage& w, int) { return std::to_string(w.page.*member); },
            [member](WaitingPage& w, std::string_view v) {
                const auto n = numberOf<T>(v);
                if (n) w.page.*member = *n;
                return n.has_value();
            }};
}

// Reading accepts any value, the empty one too: an empty text is written as the key and a blank,
// and comes back empty.
PageField textField(std::string_view key, std::string PageAfterFault::*member) {
    return {key, [member](const WaitingPage& w, int) { return lineValue(w.page.*member); },
            [member](WaitingPage& w, std::string_view v) {
                w.page.*member = std::string(v);
                return true;
            }};
}

PageField callerField(std::string_view key, std::string CallerId::*member) {
    return {key, [member](const WaitingPage& w, int) { return lineValue(w.page.callerId.*member); },
            [member](WaitingPage& w, std::string_view v) {
                w.page.callerId.*member = std::string(v);
                return true;
            }};
}

PageField withheldField(std::string_view key, CallerId::Unavailable CallerId::*member) {
    return {key, [member](const WaitingPage& w, int) { return withheldWord(w.page.callerId.*member); },
            [member](WaitingPage& w, std::string_view v) {
                for (const auto& [unavailable, word] : withheldWords) {
                    if (word != v) continue;
                    w.page.callerId.*member = unavailable;
                    return true;
                }
                return false;
            }};
}

// The moment is held as seconds and written as local time in the given offset. Reading gets no
// offset, so the written text alone must be enough to find the same moment again.
PageField momentField(std::string_view key, std::int64_t WaitingPage::*member) {
    return {key, [member](const WaitingPage& w, int offset) { return isoTime(localTimeAt(w.*member, offset)); },
            [member](WaitingPage& w, std::string_view v) {
                const auto seconds = epochSecondsOfIso(v);
                if (seconds) w.*member = *seconds;
                return seconds.has_value();
            }};
}

// Every line a page has, in the order they are written; the numbers still
// to dial follow as "dial ENTRY NUMBER" lines.
const std::vector<PageField>& pageFields() {
    // The order here matters for writing alone; reading takes the lines in any order but wants
    // each key exactly once. Adding, removing or renaming a key therefore makes a file that
    // already holds pages unreadable.
    static const std::vector<PageField> fields{
        numberField("call", &PageAfterFault::callCount),
        momentField("call-at", &WaitingPage::callAtSeconds),
        textField("time", &PageAfterFault::callTime),
        numberField("rings", &PageAfterFault::ringCount),
        numberField("total-rings", &PageAfterFault::totalRings),
        callerField("caller-number", &CallerId::number),
        callerField("caller-name", &CallerId::name),
        callerField("caller-date", &CallerId::date),
        callerField("caller-time", &CallerId::time),
        callerField("caller-message", &CallerId::message),
        withheldField("number-withheld", &CallerId::numberUnavailable),
        withheldField("name-withheld", &CallerId::nameUnavailable),
        numberField("reminder", &PageAfterFault::reminderToSend),
        textField("message", &PageAfterFault::messageDigits),
        numberField("simulated", &PageAfterFault::simulateRequest),
        {"attempt", [](const WaitingPage& w, int) { return lineValue(w.attempt); },
         [](WaitingPage& w, std::string_view v) {
             w.attempt = std::string(v);
             return true;
         }},
        {"retries-left", [](const WaitingPage& w, int) { return std::to_string(w.retriesLeft); },
         [](WaitingPage& w, std::string_view v) {
             const auto n = numberOf<Int>(v);
             if (n) w.retriesLeft = *n;
             return n.has_value();
         }},
        momentField("due", &WaitingPage::dueAtSeconds),
    };
    return fields;
}

// "dial 2 5550100": an entry of the phone numbers (1 to 5) and its number.
bool readDialLine(WaitingPage& w, std::string_view value) {
    // For the value "2 5550100" the blank is at 1, giving entry 2 and number "5550100". Without a
    // blank the whole value is the entry and the number is empty.
    const std::size_t blank = value.find(' ');
    const auto entry = numberOf<Long>(value.substr(0, blank));
    if (!entry || *entry < 1 || *entry > 5) return false;
    w.toDial.push_back({*entry, std::string(blank == std::string_view::npos ? "" : value.substr(blank + 1))});
    // The current number has no line of its own; it is taken from the first dial line, and a page
    // without dial lines keeps its default.
    if (w.toDial.size() == 1) w.page.currentNumber = *entry;
    return true;
}

class PendingReader {
public:
    // Keeps a view of the text, which must outlive the reader.
    explicit PendingReader(std::string_view text) : rest_(text) {}

    // The pages; nothing when a line is not what this program writes (the
    // number of that line is then lineNumber()).
    std::optional<std::vector<WaitingPage>> pages() {
        std::vector<WaitingPage> pages;
        if (!next() || line_ != firstLine) return std::nullopt;
        while (next()) {
            if (line_ != pageStart) return std::nullopt;
            auto page = readPage();
            if (!page) return std::nullopt;
            pages.push_back(std::move(*page));
        }
        // next() returns false both at a proper end and at a last line cut short; ended_ tells
        // them apart, so a cut file is refused even when every page before the cut was whole.
        return ended_ ? std::optional(std::move(pages)) : std::nullopt;
    }
    int lineNumber() const { return lineNumber_; }

private:
    // The next whole line; false at the end (or at a last line without its
    // line end, a write cut short, which is not ended_). The line number
    // counts the line asked for, so a missing line is named too.
    bool next() {
        ++lineNumber_;
        if (rest_.empty()) return false;
        const std::size_t end = rest_.find('\n');
        if (end == std::string_view::npos) {
            ended_ = false;
            return false;
        }
        // Only LF ends a line. A CR before it stays in line_, so a file with CR LF line ends
        // already fails the comparison with firstLine.
        line_ = rest_.substr(0, end);
        rest_.remove_prefix(end + 1);
        return true;
    }

    std::optional<WaitingPage> readPage() {
        WaitingPage page;
        std::set<std::string_view> seen;
        while (next() && line_ != pageEnd) {
            const std::size_t blank = line_.find(' ');
            const std::string_view key = line_.substr(0, blank);
            const std::string_view value = blank == std::string_view::npos ? "" : line_.substr(blank + 1);
            // Handled before the table lookup because dial lines may repeat, while a second line
            // with a key of the table is an error.
            if (key == dialKey) {
                if (!readDialLine(page, value)) return std::nullopt;
                continue;
            }
            const PageField* field = nullptr;
            for (const PageField& f : pageFields())
                if (f.key == key) field = &f;
            // The order of the tests counts: an unknown key must stop here before field is
            // dereferenced, and a repeated key before its value overwrites the first one.
            if (field == nullptr || !seen.insert(field->key).second || !field->read(page, value)) return std::nullopt;
        }
        // When the text runs out, line_ still holds the last line read, which is not "end", so the
        // first test catches a page cut off. The second catches a missing field, since seen holds
        // each key of the table at most once.
        if (line_ != pageEnd || seen.size() != pageFields().size()) return std::nullopt;
        return page;
    }

    std::string_view rest_;
    std::string_view line_;
    int lineNumber_ = 0;
    bool ended_ = true;
};

}  // namespace

std::string pendingFileText(const std::vector<WaitingPage>& pages, int utcOffsetSeconds) {
    // No pages means no bytes, not even the first line; readPendingFile() takes an empty file as
    // nothing waiting.
    if (pages.empty()) return {};
    std::string text = std::string(firstLine) + "\n";
    for (const WaitingPage& page : pages) {
        text += std::string(pageStart) + "\n";
        for (const PageField& field : pageFields())
            text += std::string(field.key) + " " + field.write(page, utcOffsetSeconds) + "\n";
        // The order of toDial is kept, as the first of these lines decides currentNumber when the
        // page is read back.
        for (const NumberToDial& number : page.toDial)
            text += std::string(dialKey) + " " + std::to_string(number.entry) + " " + lineValue(number.number) + "\n";
        text += std::string(pageEnd) + "\n";
    }
    return text;
}

PendingRead readPendingFile(Program& p) {
    const auto problem = [](const std::string& why) {
        return FileProblem{"Cannot read " + std::string(pendingFileName) + ": " + why + "; left as it is"};
    };
    std::optional<std::string> content;
    try {
        // One byte more than the cap is asked for, so that a file of exactly 65536 bytes passes
        // while a larger one shows up as 65537 and is refused instead of being parsed as a cut-off
        // text.
        content = p.platform.files.readFile(pendingFileName, pendingFileByteCap + 1);
    } catch (const PlatformError& error) {
        return {{}, problem(error.reason())};
    }
    if (!content || content->empty()) return {};
    if (content->size() > pendingFileByteCap) return {{}, problem("larger than a pending file can be")};
    PendingReader reader(*content);
    auto pages = reader.pages();
    if (!pages) return {{}, problem("damaged at line " + std::to_string(reader.lineNumber()))};
    return {std::move(*pages), std::nullopt};
}

// Replaces the file whatever an earlier readPendingFile() reported; keeping a file that was "left
// as it is" is up to the caller.
FileOutcome replacePendingFile(Program& p, std::string_view text) {
    try {
        p.platform.files.replaceFile(pendingFileName, text);
        return std::nullopt;
    } catch (const PlatformError& error) {
        return FileProblem{writeFailureText(pendingFileName, error)};
    }
}

}  // namespace telomira
