#include "store/call_log.h"

#include <string_view>

#include "core/name_tables.h"
#include "core/program.h"
#include "core/status.h"
#include "core/text_values.h"
#include "platform/platform_error.h"
#include "store/data_file.h"

namespace telomira {
namespace {

constexpr std::string_view lineEnd = "\r\n";

// What follows the last line end: the part of a write that stays open.
std::string_view openTail(std::string_view bytes) {
    std::size_t end = bytes.rfind(lineEnd);
    return end == std::string_view::npos ? bytes : bytes.substr(end + lineEnd.size());
}

// The rest of a write after the line end that closes a line already open.
// False when the write holds no line end (it all belongs to that line).
bool afterFirstLineEnd(std::string_view& bytes) {
    std::size_t end = bytes.find(lineEnd);
    if (end == std::string_view::npos) return false;
    bytes.remove_prefix(end + lineEnd.size());
    return true;
}

// Nothing of the write reached the file: the line the file leaves open
// gets no continuation, so it is ended before the next write, and the rest
// of a line this write would have opened has no beginning there.
void loseWrite(State& s, std::string_view bytes) {
    s.logLineUnterminated = s.logLineOpen;
    s.logPrefixLost = !openTail(bytes).empty();
}

// The first write of the run to a log file, or the first after its name
// changed, looks at how the file ends: a line an earlier run left open (it
// ended while a call waited for its result) is ended before anything else is
// written. A line still open in the file written before belongs to that
// file: what would continue it is not written into this one.
void takeUpLogFile(Program& p) {
    State& s = p.s;
    if (s.logEnabled != 2 || s.logFileName == s.logCheckedFile) return;
    if (s.logLineOpen && !s.logLineUnterminated) s.logPrefixLost = true;
    const std::string end = p.platform.files.readFileEnd(s.logFileName, lineEnd.size());
    s.logLineOpen = !end.empty() && !end.ends_with('\n');
    s.logLineUnterminated = s.logLineOpen;
    s.logCheckedFile = s.logFileName;
}

}  // namespace

void appendToLog(Program& p, std::string_view text, bool endOfLine) {
    State& s = p.s;
    std::string piece(text);
    if (endOfLine) piece += lineEnd;
    std::string_view bytes = piece;

    takeUpLogFile(p);
    // The rest of a line whose beginning never reached the file is dropped,
    // up to its end; that end may also pass while the log is off.
    if (s.logPrefixLost) {
        if (!afterFirstLineEnd(bytes)) return;
        s.logPrefixLost = false;
    }
    if (s.logEnabled != 2) {
        if (!bytes.empty()) loseWrite(s, bytes);
        return;
    }

    std::string out = s.logLineUnterminated ? std::string(lineEnd) : std::string();
    out += bytes;
    if (out.empty()) return;
    try {
        p.platform.files.appendFile(s.logFileName, out);
        s.logLineUnterminated = false;
        s.logLineOpen = !std::string_view(out).ends_with(lineEnd);
    } catch (const PlatformError& error) {
        // The file is as it was.
        loseWrite(s, bytes);
        addStatusNotice(p, writeFailureText(s.logFileName, error));
    }
}

std::string callLogPrefix(Program& p, long callNumber, const std::string& time, const std::string& ringField) {
    return p.dateText() + "\t" + printForm(callNumber) + "\t" + time + "\t" + ringField + "\t";
}

void appendLogRecord(Program& p, std::string_view prefix, std::string_view result) {
    takeUpLogFile(p);
    const State& s = p.s;
    const bool lineOpen = s.logLineOpen && !s.logLineUnterminated && s.logEnabled == 2;
    appendToLog(p, lineOpen ? std::string(result) : std::string(prefix) + std::string(result), true);
}

void deriveLogFileName(Program& p) {
    State& s = p.s;
    const std::string date = p.dateText();  // "MM-DD-YYYY"
    const std::string monthName = nameNumbered(monthNames, static_cast<long>(numericValue(date.substr(0, 2))));
    std::string name = "TL_LOG.DAT";
    if (s.logFileMode == 2) name = "TLLOG" + date.substr(2, 3) + "." + monthName;
    if (s.logFileMode == 3) name = "TLLOG." + monthName;
    s.logFileName = s.logPath + name;
}

}  // namespace telomira
