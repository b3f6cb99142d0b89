#include "store/pending_file.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <set>

#include "core/events.h"
#include "core/state.h"
#include "platform/platform.h"
#include "core/text_values.h"
#include "core/wall_time.h"
#include "platform/platform_error.h"
#include "platform/serial_channel.h"
#include "store/item_file.h"

namespace telomira {
namespace {

constexpr std::string_view firstLine = "telomira pending pages 1";
constexpr std::string_view writtenKey = "written";
constexpr std::string_view bootKey = "boot";
constexpr std::string_view pageStart = "page";
constexpr std::string_view unknownMoment = "unknown";
constexpr std::string_view pageEnd = "end";
constexpr std::string_view dialKey = "dial";
// A file of a few pages is a few hundred bytes; one larger is not ours.
constexpr std::size_t pendingFileByteCap = 64 * 1024;
// The longest values the program writes: what the modem says of a caller
// is one of its lines; a reminder's digits are the private code, the
// reminder's message and "#"; a phone number is a data file's text.
constexpr std::size_t longestCallerValue = SerialChannel::maxItemLength;
constexpr std::size_t longestStoredText = ItemReader::maxTextLength;
constexpr std::size_t longestReminderDigits = 2 * ItemReader::maxTextLength + 1;

// A value stays on its line: a control character would end or split it.
std::string lineValue(std::string_view text) { return controlsAsBlanks(text); }

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool allDigits(std::string_view text) { return std::all_of(text.begin(), text.end(), isDigit); }

// Every value read back must be one this program writes there: its
// characters and its length. Nothing else of the file is taken, so nothing
// else can reach the modem, the screen or the events.
using ValueCheck = std::function<bool(std::string_view)>;

// "HH:MM" of the 24-hour clock, or none (a reminder before the first call).
bool isCallTime(std::string_view v) {
    if (v.empty()) return true;
    if (v.size() != 5 || v[2] != ':' || !allDigits(v.substr(0, 2)) || !allDigits(v.substr(3))) return false;
    return (v[0] - '0') * 10 + (v[1] - '0') <= 23 && (v[3] - '0') * 10 + (v[4] - '0') <= 59;
}

// Caller ID's "MMDD" and "HHMM", or none.
bool isFourDigitsOrNone(std::string_view v) { return v.empty() || (v.size() == 4 && allDigits(v)); }

// The number as caller ID keeps it: digits, '*', '#', '+'.
bool isCallerNumber(std::string_view v) {
    return v.size() <= longestCallerValue && v.find_first_not_of("0123456789*#+") == std::string_view::npos;
}

// What the caller-ID reader drops (the Latin-1 controls) and what a data
// file's text cannot hold (a double quote).
bool isLatin1Control(char c) { return static_cast<unsigned char>(c) >= 0x80 && static_cast<unsigned char>(c) < 0xA0; }
bool isDoubleQuote(char c) { return c == '"'; }

// A text of at most `longest` characters without control characters, nor
// those refused.
ValueCheck plainText(std::size_t longest, bool (*refused)(char)) {
    return [longest, refused](std::string_view v) {
        return v.size() <= longest &&
               std::none_of(v.begin(), v.end(), [&](char c) { return isControlCharacter(c) || refused(c); });
    };
}

template <class T>
std::optional<T> numberOf(std::string_view text, std::int64_t least, std::int64_t most) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    if (value < least || value > most || std::to_string(value) != text) return std::nullopt;
    return static_cast<T>(value);
}

template <class T>
std::optional<T> numberOf(std::string_view text) {
    return numberOf<T>(text, std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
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

// One line of a page: its key, how it is written (its moments as of the
// reading) and how it is read back (false for a value that is not one the
// program writes).
struct PageField {
    std::string_view key;
    std::function<std::string(const WaitingPage&, const ClockReading&)> write;
    std::function<bool(StoredPage&, std::string_view)> read;
};

// A count or a mark of the page, written in plain decimal, within its range.
template <class T>
PageField numberField(std::string_view key, T PageAfterFault::*member, std::int64_t least,
                      std::int64_t most = std::numeric_limits<T>::max()) {
    return {key, [member](const WaitingPage& w, const ClockReading&) { return std::to_string(w.page.*member); },
            [member, least, most](StoredPage& stored, std::string_view v) {
                const auto n = numberOf<T>(v, least, most);
                if (n) stored.page.page.*member = *n;
                return n.has_value();
            }};
}

template <class Owner, class Of>
PageField textField(std::string_view key, std::string Owner::*member, Of of, ValueCheck check) {
    return {key, [member, of](const WaitingPage& w, const ClockReading&) { return lineValue(of(w).*member); },
            [member, of, check](StoredPage& stored, std::string_view v) {
                if (!check(v)) return false;
                of(stored.page).*member = std::string(v);
                return true;
            }};
}

PageField pageText(std::string_view key, std::string PageAfterFault::*member, ValueCheck check) {
    return textField(
        key, member, [](auto& w) -> auto& { return w.page; }, std::move(check));
}

PageField callerField(std::string_view key, std::string CallerId::*member, ValueCheck check) {
    return textField(
        key, member, [](auto& w) -> auto& { return w.page.callerId; }, std::move(check));
}

PageField withheldField(std::string_view key, CallerId::Unavailable CallerId::*member) {
    return {key, [member](const WaitingPage& w, const ClockReading&) { return withheldWord(w.page.callerId.*member); },
            [member](StoredPage& stored, std::string_view v) {
                for (const auto& [unavailable, word] : withheldWords) {
                    if (word != v) continue;
                    stored.page.page.callerId.*member = unavailable;
                    return true;
                }
                return false;
            }};
}

std::string isoMoment(std::int64_t monotonicMs, const ClockReading& now) {
    return isoTime(localTimeAt(now.wallSecondsAt(monotonicMs), now.utcOffsetSeconds));
}

// When the call came: a moment, or "unknown".
PageField callAtField() {
    return {"call-at",
            [](const WaitingPage& w, const ClockReading& now) {
                return w.callAtMs ? isoMoment(*w.callAtMs, now) : std::string(unknownMoment);
            },
            [](StoredPage& stored, std::string_view v) {
                if (v == unknownMoment) return true;
                stored.callAtSeconds = epochSecondsOfIso(v);
                return stored.callAtSeconds.has_value();
            }};
}

PageField dueField() {
    return {"due", [](const WaitingPage& w, const ClockReading& now) { return isoMoment(w.dueMs, now); },
            [](StoredPage& stored, std::string_view v) {
                const auto seconds = epochSecondsOfIso(v);
                if (seconds) stored.dueSeconds = *seconds;
                return seconds.has_value();
            }};
}

// A reminder's digits; a call's page composes its message anew, so none is
// kept for it.
PageField messageField() {
    PageField field =
        pageText("message", &PageAfterFault::messageDigits, plainText(longestReminderDigits, isDoubleQuote));
    field.write = [](const WaitingPage& w, const ClockReading&) {
        return w.page.reminderToSend > 0 ? lineValue(w.page.messageDigits) : std::string();
    };
    return field;
}

// Every line a page has, in the order they are written; the numbers still
// to dial follow as "dial ENTRY NUMBER" lines.
const std::vector<PageField>& pageFields() {
    constexpr std::int64_t lastReminder = 6;  // the power-failure page
    static const std::vector<PageField> fields{
        numberField("call", &PageAfterFault::callCount, 0),
        callAtField(),
        pageText("time", &PageAfterFault::callTime, isCallTime),
        numberField("rings", &PageAfterFault::ringCount, 0),
        numberField("total-rings", &PageAfterFault::totalRings, 0),
        callerField("caller-number", &CallerId::number, isCallerNumber),
        callerField("caller-name", &CallerId::name, plainText(longestCallerValue, isLatin1Control)),
        callerField("caller-date", &CallerId::date, isFourDigitsOrNone),
        callerField("caller-time", &CallerId::time, isFourDigitsOrNone),
        callerField("caller-message", &CallerId::message, plainText(longestCallerValue, isLatin1Control)),
        withheldField("number-withheld", &CallerId::numberUnavailable),
        withheldField("name-withheld", &CallerId::nameUnavailable),
        numberField("reminder", &PageAfterFault::reminderToSend, 0, lastReminder),
        messageField(),
        numberField("simulated", &PageAfterFault::simulateRequest, 0, 1),
        {"attempt", [](const WaitingPage& w, const ClockReading&) { return w.attempt; },
         [](StoredPage& stored, std::string_view v) {
             if (std::find(pageAttempts.begin(), pageAttempts.end(), v) == pageAttempts.end()) return false;
             stored.page.attempt = std::string(v);
             return true;
         }},
        {"retries-left", [](const WaitingPage& w, const ClockReading&) { return std::to_string(w.retriesLeft); },
         [](StoredPage& stored, std::string_view v) {
             const auto n = numberOf<Int>(v);
             if (n) stored.page.retriesLeft = *n;
             return n.has_value();
         }},
        dueField(),
    };
    return fields;
}

// "dial 2 5550100": an entry of the phone numbers (1 to 5) and its number.
bool readDialLine(WaitingPage& w, std::string_view value) {
    const std::size_t blank = value.find(' ');
    const auto entry = numberOf<Long>(value.substr(0, blank), 1, 5);
    const std::string_view number = blank == std::string_view::npos ? "" : value.substr(blank + 1);
    if (!entry || !plainText(longestStoredText, isDoubleQuote)(number)) return false;
    w.toDial.push_back({*entry, std::string(number)});
    if (w.toDial.size() == 1) w.page.currentNumber = *entry;
    return true;
}

// A boot id as the kernel writes it: letters, digits and '-'.
bool isPlainBootId(std::string_view id) {
    constexpr std::size_t longestBootId = 64;
    return !id.empty() && id.size() <= longestBootId && std::all_of(id.begin(), id.end(), [](char c) {
        return isDigit(c) || c == '-' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    });
}

// "boot ID MS": the machine's boot id and its boot clock in milliseconds.
std::optional<BootClock> bootClockOf(std::string_view value) {
    const std::size_t blank = value.find(' ');
    if (blank == std::string_view::npos || !isPlainBootId(value.substr(0, blank))) return std::nullopt;
    const auto ms = numberOf<std::int64_t>(value.substr(blank + 1), 0, std::numeric_limits<std::int64_t>::max());
    if (!ms) return std::nullopt;
    return BootClock{std::string(value.substr(0, blank)), *ms};
}

class PendingReader {
public:
    // Keeps a view of the text, which must outlive the reader.
    explicit PendingReader(std::string_view text) : rest_(text) {}

    // The file's pages and when it was written; false when a line is not
    // what this program writes (the number of that line is then
    // lineNumber()).
    bool read(PendingRead& into) {
        if (!next() || line_ != firstLine) return false;
        bool more = next();
        if (more && valueOf(writtenKey)) {
            into.writtenSeconds = epochSecondsOfIso(*valueOf(writtenKey));
            if (!into.writtenSeconds) return false;
            more = next();
        }
        if (more && valueOf(bootKey)) {
            into.writtenBoot = bootClockOf(*valueOf(bootKey));
            if (!into.writtenBoot) return false;
            more = next();
        }
        for (; more; more = next()) {
            if (line_ != pageStart) return false;
            auto page = readPage();
            if (!page) return false;
            into.pages.push_back(std::move(*page));
        }
        return ended_;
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

    // The value of the current line when its key is `key`.
    std::optional<std::string_view> valueOf(std::string_view key) const {
        if (!line_.starts_with(key) || line_.size() <= key.size() || line_[key.size()] != ' ') return std::nullopt;
        return line_.substr(key.size() + 1);
    }

    std::optional<StoredPage> readPage() {
        StoredPage page;
        std::set<std::string_view> seen;
        while (next() && line_ != pageEnd) {
            const std::size_t blank = line_.find(' ');
            const std::string_view key = line_.substr(0, blank);
            const std::string_view value = blank == std::string_view::npos ? "" : line_.substr(blank + 1);
            if (key == dialKey) {
                if (!readDialLine(page.page, value)) return std::nullopt;
                continue;
            }
            const PageField* field = nullptr;
            for (const PageField& f : pageFields())
                if (f.key == key) field = &f;
            if (field == nullptr || !seen.insert(field->key).second || !field->read(page, value)) return std::nullopt;
        }
        if (line_ != pageEnd || seen.size() != pageFields().size()) return std::nullopt;
        return page;
    }

    std::string_view rest_;
    std::string_view line_;
    int lineNumber_ = 0;
    bool ended_ = true;
};

}  // namespace

std::string pendingPagesText(const std::vector<WaitingPage>& pages, const ClockReading& now) {
    std::string text;
    for (const WaitingPage& page : pages) {
        text += std::string(pageStart) + "\n";
        for (const PageField& field : pageFields())
            text += std::string(field.key) + " " + field.write(page, now) + "\n";
        for (const NumberToDial& number : page.toDial)
            text += std::string(dialKey) + " " + std::to_string(number.entry) + " " + lineValue(number.number) + "\n";
        text += std::string(pageEnd) + "\n";
    }
    return text;
}

std::string pendingFileText(std::string_view pagesText, const ClockReading& now) {
    if (pagesText.empty()) return {};
    std::string text = std::string(firstLine) + "\n";
    text += std::string(writtenKey) + " " + isoMoment(now.monotonicMs, now) + "\n";
    if (isPlainBootId(now.boot.bootId))
        text += std::string(bootKey) + " " + now.boot.bootId + " " + std::to_string(now.boot.sinceBootMs) + "\n";
    return text + std::string(pagesText);
}

PendingRead readPendingFile(Files& files) {
    const auto problem = [](const std::string& why) {
        return FileProblem{"Cannot read " + std::string(pendingFileName) + ": " + why + "; left as it is"};
    };
    std::optional<std::string> content;
    try {
        content = files.readFile(pendingFileName, pendingFileByteCap + 1);
    } catch (const PlatformError& error) {
        return {{}, {}, {}, problem(error.reason())};
    }
    if (!content || content->empty()) return {};
    if (content->size() > pendingFileByteCap) return {{}, {}, {}, problem("larger than a pending file can be")};
    PendingReader reader(*content);
    PendingRead read;
    if (!reader.read(read)) return {{}, {}, {}, problem("damaged at line " + std::to_string(reader.lineNumber()))};
    return read;
}

FileOutcome replacePendingFile(Files& files, std::string_view text) {
    try {
        files.replaceOwnFile(pendingFileName, text);
        return std::nullopt;
    } catch (const PlatformError& error) {
        return FileProblem{writeFailureText(pendingFileName, error)};
    }
}

}  // namespace telomira
