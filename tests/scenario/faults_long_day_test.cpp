// A whole unattended day in simulated time, from 13:00 to 13:00 the next
// day: a call every four minutes, some of them queued into the cycle of the
// one before, two numbers paged per cycle with busy and no-dial-tone results
// retried, five reminders (one after midnight) and a cycle that waits across
// midnight. Every call is in the log as a whole line, every reminder is sent
// once, and neither the stack nor the status text grows over the day.
#include <algorithm>
#include <cstdint>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "calls_fixture.h"

namespace telomira::callstest {
namespace {

struct Reminder {
    int minuteOfDay;
    const char* shown;  // the stored time, as normalizeTime makes it
    const char* digits;
};
constexpr Reminder reminders[] = {{15 * 60, " 3:00 PM", "101"},
                                  {18 * 60 + 30, " 6:30 PM", "102"},
                                  {22 * 60 + 45, "10:45 PM", "103"},
                                  {30, "12:30 AM", "104"},
                                  {9 * 60 + 15, " 9:15 AM", "105"}};

// A call of its own whose begin-dial delay ends after midnight.
constexpr int lateCallMinute = 23 * 60 + 59;

// No call of the four-minute grid rings in the minutes before a reminder,
// so that its minute does not pass inside a call cycle (where reminders are
// not looked at), nor in the minutes before the late call.
bool keptQuiet(int minuteOfDay) {
    auto shortlyBefore = [&](int minute) {
        const int before = (minute - minuteOfDay + 24 * 60) % (24 * 60);
        return before <= 8 || before >= 24 * 60 - 1;
    };
    for (const Reminder& r : reminders)
        if (shortlyBefore(r.minuteOfDay)) return true;
    return shortlyBefore(lateCallMinute);
}

std::vector<std::string> fieldsOf(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
    return fields;
}

struct DayLog {
    std::vector<std::vector<std::string>> lines;
    std::string firstBadLine;  // empty when every line is whole
};

// The log as lines of fields; the first line without its CR LF or with
// other than five fields is kept aside.
DayLog readLog(const std::string& text) {
    DayLog day;
    std::size_t start = 0;
    for (std::size_t end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
        const std::string line = text.substr(start, end - start);
        day.lines.push_back(fieldsOf(line));
        if (day.lines.back().size() != 5 && day.firstBadLine.empty()) day.firstBadLine = line;
        start = end + 2;
    }
    if (start != text.size() && day.firstBadLine.empty()) day.firstBadLine = text.substr(start);
    return day;
}

TEST_F(CallScenario, AWholeDayOfCallsRetriesAndRemindersStaysWholeAndFlat) {
    config.beginDialSeconds = "30";
    config.beginDialMinutes = "0";
    for (std::size_t i = 1; i <= 5; ++i) {
        config.reminderSelected[i] = 2;
        config.reminderTimes[i] = reminders[i - 1].shown;
        config.reminderMessages[i] = reminders[i - 1].digits;
    }
    writeFiles({1, 2});
    // Every seventh attempt finds the line busy, every thirteenth no dial tone.
    for (int i = 0; i < 3000; ++i) modem.queueDialOutcome(DialOutcome::result(i % 7 == 3 ? 7 : i % 13 == 5 ? 6 : 0));

    int calls = 0, queued = 0;
    // The last cycle has ended when the day is over.
    for (int minute = 2; minute < 24 * 60 - 10; minute += 4) {
        const int minuteOfDay = (13 * 60 + minute) % (24 * 60);
        if (keptQuiet(minuteOfDay)) continue;
        ringAt(2, 13, minute);
        ++calls;
        // Once an hour a second call rings during the begin-dial delay.
        if (minute % 60 == 22) {
            ringAt(2, 13, minute, 40);
            ++calls;
            ++queued;
        }
    }
    ringAt(2, 23, 59, 40);
    ++calls;

    // Probes: the deepest stack point and the longest status text, early
    // in the day and late in it.
    std::uintptr_t deepestEarly = UINTPTR_MAX, deepestLate = UINTPTR_MAX;
    std::size_t longestStatus = 0, mostEntries = 0;
    for (std::int64_t s = 0; s < 24 * 3600; s += 5) {
        sim.waiter.at(startMs + s * 1000, [&, s] {
            volatile char marker = 0;
            const auto address = reinterpret_cast<std::uintptr_t>(&marker);
            std::uintptr_t& deepest = s < 2 * 3600 ? deepestEarly : deepestLate;
            deepest = std::min(deepest, address);
            longestStatus = std::max(longestStatus, program.s.statusLine.size());
            const std::string& status = program.s.statusLine;
            const auto finished = static_cast<std::size_t>(std::count(status.begin(), status.end(), '\r'));
            mostEntries = std::max(mostEntries, finished + 1);
        });
    }
    runUntil(37, 0);

    const DayLog day = readLog(log());
    ASSERT_EQ(day.firstBadLine, "");
    // Each call is one line with its ring count; nothing is lost.
    const auto callLines =
        std::count_if(day.lines.begin(), day.lines.end(), [](const auto& f) { return f[1] != "N/A" && f[3] == " 2 "; });
    EXPECT_EQ(callLines, calls);
    EXPECT_GE(calls, 300);
    std::map<std::string, int> results;
    for (const auto& f : day.lines) ++results[f[4]];
    EXPECT_EQ(results["Processing Another Call"], queued);
    EXPECT_GE(queued, 20);
    EXPECT_GT(results["Phone is Busy: Will Retry"], 50);
    EXPECT_GT(results["Phone in use - Will Retry"], 20);
    const auto retries =
        std::count_if(day.lines.begin(), day.lines.end(), [](const auto& f) { return f[3] == " *Retry*"; });
    EXPECT_EQ(retries, results["Phone is Busy: Will Retry"] + results["Phone in use - Will Retry"]);

    // Each reminder once, at its minute, with its own digits.
    std::multiset<std::string> reminderTimes;
    for (const auto& f : day.lines)
        if (f[1] == "N/A" && f[3] == "Reminder") reminderTimes.insert(f[2]);
    EXPECT_EQ(reminderTimes, (std::multiset<std::string>{"15:00", "18:30", "22:45", "00:30", "09:15"}));
    for (const Reminder& r : reminders) {
        const auto sent = std::count_if(modem.dialLines().begin(), modem.dialLines().end(), [&](const std::string& l) {
            return l.find(std::string("@") + r.digits + "#;H0") != std::string::npos;
        });
        EXPECT_GE(sent, 2) << r.digits << ": both numbers";
    }

    // The date of the lines moves on at midnight. The late call's delay
    // ends 30 seconds after its rings were counted (23:59:54), past midnight.
    EXPECT_EQ(day.lines.front()[0], "03-05-2026");
    EXPECT_EQ(day.lines.back()[0], "03-06-2026");
    const auto lateCall = std::find_if(day.lines.begin(), day.lines.end(),
                                       [](const auto& f) { return f[2] == "23:59" && f[3] == " 2 "; });
    ASSERT_NE(lateCall, day.lines.end());
    EXPECT_EQ((*lateCall)[4], sentOk);
    const auto& received = modem.receivedLines();
    const auto lateDial = std::find_if(received.begin(), received.end(), [](const ReceivedLine& l) {
        return l.text.find("*23:59*") != std::string::npos;
    });
    ASSERT_NE(lateDial, received.end());
    EXPECT_EQ(lateDial->ms, at(24, 0, 24));

    ASSERT_NE(deepestEarly, UINTPTR_MAX);
    ASSERT_NE(deepestLate, UINTPTR_MAX);
    const std::intptr_t growth = static_cast<std::intptr_t>(deepestEarly) - static_cast<std::intptr_t>(deepestLate);
    EXPECT_LE(growth, 1024) << "the stack grew by " << growth << " bytes over the day";
    // Only the newest finished entries are kept: the text stops growing.
    EXPECT_LE(mostEntries, 102u);
    EXPECT_LE(longestStatus, 102u * 100u);
    EXPECT_TRUE(entries().back().ends_with(waitingTail)) << entries().back();
}

}  // namespace
}  // namespace telomira::callstest
