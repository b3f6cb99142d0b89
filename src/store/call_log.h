// The call log: tab-separated lines appended to logFileName while the log is
// on. A line often comes in two writes (an open prefix, then its result);
// a text may also hold a line end in its middle (a retry closes one line and
// opens the next in one write).
//
// Every line of the log is one record of five fields. A write that fails
// (a full disk, a directory gone) waits in memory (CallLog::backlog),
// with a status notice that says how many records wait (once for each new
// count, so a call whose prefix and result both fail says it once); the
// waiting writes are made in their order before the next one, and also by
// writeWaitingLogRecords, as soon as the file can be written again. At most
// mostWaitingLogRecords records wait: a write beyond that is lost, noted once,
// and the log stays made of whole lines: the rest of a line whose beginning
// was lost is not written (logPrefixLost), and a line whose continuation
// was lost is ended before the next write (logLineUnterminated). A write
// dropped because the log is off counts as lost the same way, so a line
// left open when the log was switched off is ended (its result empty)
// before the next record, and a result whose prefix was never written is
// not written either. A line an earlier run left open is ended by the first
// write of this run.
#pragma once

#include <string>
#include <string_view>

#include "core/log_backlog.h"

namespace telomira {

class Clock;
class Files;
struct State;

// What the log is written with: the state (the log's settings and the
// flags of its last line, the status panel for its notices), the files, the
// clock for the dates, and the writes that wait, which outlive restarts.
struct CallLog {
    State& s;
    Files& files;
    const Clock& clock;
    LogBacklog backlog;
};

// Appends the text (and CR LF when endOfLine) while logEnabled is 2.
void appendToLog(CallLog& log, std::string_view text, bool endOfLine);
// Makes the writes that wait, in their order; a failure leaves them waiting
// without a new notice, and a success says so on the status panel.
void writeWaitingLogRecords(CallLog& log);
// The prefix of a call's line: date, call number, time and ring field,
// each followed by a tab. `ringField` is already in its written form.
std::string callLogPrefix(const CallLog& log, long callNumber, const std::string& time, const std::string& ringField);
// A record of its own (prefix and result as one line). When the file's last
// line is the current call's, still waiting for its result (the modem went
// off line during its cycle), that line takes this result instead, so two
// records never share one line.
void appendLogRecord(CallLog& log, std::string_view prefix, std::string_view result);
// Sets logFileName from logFileMode, today's date and logPath. A mode other
// than 2 (Daily) or 3 (Monthly) gives the permanent file.
void deriveLogFileName(State& s, const Clock& clock);

}  // namespace telomira
