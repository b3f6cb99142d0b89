#include "store/call_log.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "core/name_tables.h"
#include "core/clock_texts.h"
#include "core/state.h"
#include "core/setting_values.h"
#include "core/status.h"
#include "core/text_values.h"
#include "platform/platform.h"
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

// Whether the file's last line is open once the writes waiting for it are
// made.
bool fileEndsOpen(CallLog& log, const std::string& file) {
    const auto& writes = log.backlog.writes;
    for (auto write = writes.rbegin(); write != writes.rend(); ++write)
        if (write->file == file) return !write->bytes.ends_with('\n');
    const std::string end = log.files.readFileEnd(file, lineEnd.size());
    return !end.empty() && !end.ends_with('\n');
}

// The first write of the run to a log file, or the first after its name
// changed, looks at how the file ends: a line an earlier run left open (it
// ended while a call waited for its result) is ended before anything else is
// written. A line still open in the file written before belongs to that
// file: what would continue it is not written into this one.
void takeUpLogFile(CallLog& log) {
    State& s = log.s;
    if (!isOn(s.logEnabled) || s.logFileName == s.logCheckedFile) return;
    if (s.logLineOpen && !s.logLineUnterminated) s.logPrefixLost = true;
    s.logLineOpen = fileEndsOpen(log, s.logFileName);
    s.logLineUnterminated = s.logLineOpen;
    s.logCheckedFile = s.logFileName;
}

std::size_t lineEndsIn(std::string_view bytes) {
    std::size_t count = 0;
    for (std::size_t at = bytes.find(lineEnd); at != std::string_view::npos; at = bytes.find(lineEnd, at + 1)) ++count;
    return count;
}

bool endsOpen(std::string_view bytes) { return !bytes.ends_with(lineEnd); }

// The records the waiting writes hold: their lines, and those begun (the
// end of each file's writes may be open).
std::size_t waitingRecords(const LogBacklog& backlog) {
    const auto begun = std::count_if(backlog.writes.begin(), backlog.writes.end(),
                                     [](const WaitingLogWrite& write) { return endsOpen(write.bytes); });
    return backlog.lines + static_cast<std::size_t>(begun);
}

// The same once the write is added: a line it ends may be one begun before.
std::size_t waitingRecordsWith(const LogBacklog& backlog, const std::string& file, std::string_view bytes) {
    std::size_t records = waitingRecords(backlog) + lineEndsIn(bytes) + (endsOpen(bytes) ? 1 : 0);
    const bool continues =
        !backlog.writes.empty() && backlog.writes.back().file == file && endsOpen(backlog.writes.back().bytes);
    return continues ? records - 1 : records;
}

std::string recordsText(std::size_t records) {
    return std::to_string(records) + (records == 1 ? " record" : " records");
}

void queueWrite(LogBacklog& backlog, const std::string& file, std::string bytes) {
    backlog.lines += lineEndsIn(bytes);
    if (!backlog.writes.empty() && backlog.writes.back().file == file)
        backlog.writes.back().bytes += bytes;
    else
        backlog.writes.push_back({file, std::move(bytes)});
}

// Makes the waiting writes in their order, up to the first that fails; true
// when all are made. A failure is noted on the status panel when asked for.
bool writeBacklog(CallLog& log, bool noteFailure) {
    LogBacklog& backlog = log.backlog;
    while (!backlog.writes.empty()) {
        const WaitingLogWrite& write = backlog.writes.front();
        try {
            log.files.appendFile(write.file, write.bytes);
        } catch (const PlatformError& error) {
            const std::size_t records = waitingRecords(backlog);
            if (noteFailure && records != backlog.notedRecords) {
                backlog.notedRecords = records;
                addIndentedNotice(log.s, writeFailureText(write.file, error) + " (" + recordsText(records) +
                                             (records == 1 ? " waits)" : " wait)"));
            }
            return false;
        }
        backlog.lines -= lineEndsIn(write.bytes);
        backlog.writes.pop_front();
    }
    backlog.overflowNoted = false;
    backlog.notedRecords = 0;
    return true;
}

void noteWrittenAgain(CallLog& log, std::size_t records) {
    addIndentedNotice(log.s, "Call log written again: " + recordsText(records) + " that waited");
}

// A write the waiting room has no space for is lost like one made while
// the log is off, so the log still gets whole lines; noted once until the
// waiting records are written.
bool roomFor(CallLog& log, std::string_view out) {
    LogBacklog& backlog = log.backlog;
    const auto fits = [&] { return waitingRecordsWith(backlog, log.s.logFileName, out) <= mostWaitingLogRecords; };
    if (fits()) return true;
    const std::size_t waited = waitingRecords(backlog);
    if (writeBacklog(log, false)) {
        noteWrittenAgain(log, waited);
        return true;
    }
    if (!backlog.overflowNoted) {
        backlog.overflowNoted = true;
        addIndentedNotice(log.s, "Call log: " + recordsText(waited) + " wait to be written; later ones are lost");
    }
    return false;
}

}  // namespace

void appendToLog(CallLog& log, std::string_view text, bool endOfLine) {
    State& s = log.s;
    std::string piece(text);
    if (endOfLine) piece += lineEnd;
    std::string_view bytes = piece;

    takeUpLogFile(log);
    // The rest of a line whose beginning never reached the file is dropped,
    // up to its end; that end may also pass while the log is off.
    if (s.logPrefixLost) {
        if (!afterFirstLineEnd(bytes)) return;
        s.logPrefixLost = false;
    }
    if (!isOn(s.logEnabled)) {
        if (!bytes.empty()) loseWrite(s, bytes);
        return;
    }

    std::string out = s.logLineUnterminated ? std::string(lineEnd) : std::string();
    out += bytes;
    if (out.empty()) return;
    if (!roomFor(log, out)) {
        loseWrite(s, bytes);
        return;
    }
    // Behind the writes that wait, if any; from here on the log's end is
    // the end of this write, whether it reached the file yet or not.
    const std::size_t waited = waitingRecords(log.backlog);
    s.logLineUnterminated = false;
    s.logLineOpen = !std::string_view(out).ends_with(lineEnd);
    queueWrite(log.backlog, s.logFileName, std::move(out));
    if (writeBacklog(log, true) && waited > 0) noteWrittenAgain(log, waited);
}

void writeWaitingLogRecords(CallLog& log) {
    const std::size_t waited = waitingRecords(log.backlog);
    if (waited > 0 && writeBacklog(log, false)) noteWrittenAgain(log, waited);
}

std::string callLogPrefix(const CallLog& log, long callNumber, const std::string& time, const std::string& ringField) {
    return dateText(log.clock) + "\t" + printForm(callNumber) + "\t" + time + "\t" + ringField + "\t";
}

void appendLogRecord(CallLog& log, std::string_view prefix, std::string_view result) {
    takeUpLogFile(log);
    const State& s = log.s;
    const bool lineOpen = s.logLineOpen && !s.logLineUnterminated && isOn(s.logEnabled);
    appendToLog(log, lineOpen ? std::string(result) : std::string(prefix) + std::string(result), true);
}

void deriveLogFileName(State& s, const Clock& clock) {
    const std::string date = dateText(clock);  // "MM-DD-YYYY"
    const std::string monthName = nameNumbered(monthNames, static_cast<long>(numericValue(date.substr(0, 2))));
    std::string name = "TL_LOG.DAT";
    if (s.logFileMode == LogFileMode::daily) name = "TLLOG" + date.substr(2, 3) + "." + monthName;
    if (s.logFileMode == LogFileMode::monthly) name = "TLLOG." + monthName;
    s.logFileName = s.logPath + name;
}

}  // namespace telomira
