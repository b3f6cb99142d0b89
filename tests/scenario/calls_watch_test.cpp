// Whether the line is watched, told outside: the service manager hears
// READY=1 only once the line is watched, STATUS= with each new state and
// WATCHDOG=1 from the wait; watch-stopped and watch-resumed frame a spell
// without the watch; and a test page asked for from the command line runs
// the call of F5 and tells its result to the asker.
#include <string>
#include <vector>

#include "calls_fixture.h"
#include "core/event_outlets.h"
#include "core/events.h"
#include "core/setting_values.h"
#include "core/test_page_desk.h"

namespace telomira::callstest {
namespace {

constexpr const char* eventsFile = "events.jsonl";

// Matches the beginning of a message only. A message can hold several fields, one to a line, so a
// field further down is not found this way.
std::vector<std::string> messagesOf(const SimServiceManager& manager, const std::string& start) {
    std::vector<std::string> found;
    for (const SimServiceManager::Message& message : manager.messages)
        if (message.text.starts_with(start)) found.push_back(message.text);
    return found;
}

// Searches the text of every events file, so a test needs neither the path nor the whole record: a
// fragment such as "watch-" covers both watch events at once.
bool hasEvent(const CallRig& rig, const std::string& part) {
    for (const auto& [path, lines] : rig.sim.eventsFile.files)
        if (lines.find(part) != std::string::npos) return true;
    return false;
}

TEST(LineWatch, TheServiceManagerHearsReadyOnlyOnceTheLineIsWatchedAndTheWatchdogAllAlong) {
    // The modem appears 45 seconds after the start: the dialog waits, checks
    // again by itself, and the program starts over until the modem answers.
    CallRig rig;
    rig.writeFiles({1});
    rig.program.options.eventsFile = eventsFile;
    rig.sim.serviceManager.isPresent = true;
    // With an interval of 20 seconds the pings are expected every 10, half of it, which leaves
    // room for one that comes late.
    rig.sim.serviceManager.watchdogIntervalMs = 20'000;
    rig.sim.serial.deviceMissing = true;
    rig.probeAt(13, 0, 45, [&] { rig.sim.serial.deviceMissing = false; });
    // Stays at -1 if READY=1 is never sent, which makes the comparison with 13:00:45 fail.
    std::int64_t readyAt = -1;
    // One second before the device appears: the program has been running for 44 seconds, yet must
    // not have called itself ready.
    rig.probeAt(13, 0, 44, [&] {
        EXPECT_TRUE(messagesOf(rig.sim.serviceManager, "READY=1").empty());
        EXPECT_EQ(rig.program.outlets->status.status().watch, LineWatch::stopped);
    });
    rig.runUntil(13, 3);
    const auto& messages = rig.sim.serviceManager.messages;
    std::vector<std::string> statuses;
    // Takes the fields apart by position. In "READY=1\nSTATUS=watching\n" the status starts at 8
    // and its line ends at 23; less the 7 characters of "STATUS=" that leaves 8, "watching".
    for (const auto& message : messages) {
        if (message.text.find("READY=1\n") != std::string::npos) readyAt = message.ms;
        if (const auto at = message.text.find("STATUS="); at != std::string::npos)
            statuses.push_back(message.text.substr(at + 7, message.text.find('\n', at) - at - 7));
    }
    EXPECT_EQ(statuses, (std::vector<std::string>{
                            "starting",
                            "modem not responding: serial device /dev/ttyS1: No such file or directory",
                            "watching",
                        }));
    // Strictly later than the device's return, since the modem must first answer a new check.
    ASSERT_GT(readyAt, rig.at(13, 0, 45));
    EXPECT_EQ(messagesOf(rig.sim.serviceManager, "READY=1").size(), 1u);
    EXPECT_EQ(messagesOf(rig.sim.serviceManager, "READY=1").front(), "READY=1\nSTATUS=watching\n");
    // The watchdog heard from the wait every 10 seconds, the dialog included.
    std::vector<std::int64_t> pings;
    for (const auto& message : messages)
        if (message.text == "WATCHDOG=1\n") pings.push_back(message.ms);
    // Three minutes at one ping every 10 seconds make about 18; asking for 17 allows for the edges
    // of the run. The gaps are checked one by one, because a total alone would hide a long
    // silence.
    ASSERT_GE(pings.size(), 17u);
    for (std::size_t i = 1; i < pings.size(); ++i) EXPECT_LE(pings[i] - pings[i - 1], 10'000) << i;
    // The fragment runs to the closing brace, so it also shows that the result is the last field.
    // The resumed event ends right after its name: it carries no result.
    EXPECT_TRUE(hasEvent(
        rig,
        R"("event":"watch-stopped","result":"modem not responding: serial device /dev/ttyS1: No such file or directory"})"));
    EXPECT_TRUE(hasEvent(rig, R"("event":"watch-resumed"})"));
}

TEST(LineWatch, OutsideAServiceManagerNothingIsSentAndAStartThatWatchesAtOnceHasNoWatchEvents) {
    CallRig rig;
    rig.writeFiles({1});
    rig.program.options.eventsFile = eventsFile;
    rig.runUntil(13, 2);
    EXPECT_TRUE(rig.sim.serviceManager.messages.empty());
    // The watch is tracked in the status even when there is no service manager to tell.
    EXPECT_EQ(rig.program.outlets->status.status().watch, LineWatch::watched);
    EXPECT_FALSE(hasEvent(rig, "watch-"));
}

TEST(LineWatch, TheFirstStartsFormIsATimeWithoutTheWatch) {
    CallRig rig;
    rig.writeFiles({1});
    // Must come after writeFiles, which would otherwise put the file back. Without it the program
    // opens the form as on a first start.
    rig.sim.files.remove(numbersFileName);
    rig.program.options.eventsFile = eventsFile;
    std::string stateWhileOpen;
    // Captured while the form is open, because by the end of the run the state has moved on.
    rig.probeAt(13, 0, 30, [&] { stateWhileOpen = rig.program.outlets->status.status().state; });
    // Entry 1 marked, its number typed, ENTER.
    rig.sim.keys.at(rig.at(13, 1, 0), KeyEvent{" "});
    rig.sim.keys.press(ScriptedKeys::tab());
    rig.sim.keys.type("5550100");
    rig.sim.keys.press(ScriptedKeys::enter());
    rig.runUntil(13, 3);
    EXPECT_EQ(stateWhileOpen, "phone numbers form waiting: TL_NMBRS.DAT missing (first start)");
    // The raw string needs the delimiter x: its text contains a closing parenthesis followed by a
    // quote, which would end a plain one early.
    EXPECT_TRUE(hasEvent(
        rig,
        R"x("event":"watch-stopped","result":"phone numbers form waiting: TL_NMBRS.DAT missing (first start)"})x"));
    EXPECT_TRUE(hasEvent(rig, R"("event":"watch-resumed"})"));
    EXPECT_EQ(rig.program.outlets->status.status().watch, LineWatch::watched);
}

// Folds the closing flag into the text, so comparing the lines also checks that the final answer,
// and no earlier one, ends the request.
std::vector<std::string> answersTo(const SimRequests& requests, long id) {
    std::vector<std::string> lines;
    for (const SimRequests::Answer& answer : requests.answers)
        if (answer.id == id) lines.push_back(answer.line + (answer.last ? " (last)" : ""));
    return lines;
}

TEST(TestPageRequest, RunsTheCallOfF5AndTellsTheAskerHowEachNumberFared) {
    struct Case {
        const char* what;
        std::vector<DialOutcome> outcomes;
        std::vector<std::string> answers;
    };
    // In the second case the first result goes to 111 and the four busy ones to 222: one dial and
    // three retries, the last told as giving up. One number given up makes the whole answer
    // "failed", though 111 was paged.
    const Case cases[] = {
        {"both numbers paged",
         {},
         {"accepted", "111: Simulation Completed", "222: Simulation Completed",
          "sent: call 1: 111 Simulation Completed, 222 Simulation Completed (last)"}},
        {"one busy until given up",
         {DialOutcome::result(0), DialOutcome::result(7), DialOutcome::result(7), DialOutcome::result(7),
          DialOutcome::result(7)},
         {"accepted", "111: Simulation Completed", "222: Phone is Busy: Will Retry", "222: Phone is Busy: Will Retry",
          "222: Phone is Busy: Will Retry", "222: Giving Up after 3 retries",
          "failed: call 1: 111 Simulation Completed, 222 Giving Up after 3 retries (last)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CallRig rig;
        // Has both marked entries dialled for the one call, which is why the answers name 111 and
        // 222.
        rig.config.dialAllMode = Switch::on;
        rig.writeFiles({1, 2});
        for (const DialOutcome& outcome : c.outcomes) rig.modem.queueDialOutcome(outcome);
        rig.probeAt(13, 1, 0, [&] { rig.sim.requests.put(7, testPageRequest); });
        rig.runUntil(13, 10);
        EXPECT_EQ(answersTo(rig.sim.requests, 7), c.answers);
        EXPECT_TRUE(rig.sim.requests.opened);
        // The phone never rings in this run, yet the test page is logged like a call, as number 1
        // with 2 rings.
        EXPECT_TRUE(rig.log().starts_with(CallRig::callPrefix(" 1 ", "13:01", " 2 "))) << rig.log();
    }
}

TEST(TestPageRequest, IsRefusedWhileTheLineIsNotWatchedAndAnUnknownRequestIsRefused) {
    CallRig rig;
    rig.writeFiles({1});
    rig.sim.serial.deviceMissing = true;
    // Both requests arrive while the modem is missing. The unknown one is refused for its text and
    // not for the unwatched line, so the asker learns the real mistake.
    rig.probeAt(13, 0, 10, [&] {
        rig.sim.requests.put(1, testPageRequest);
        rig.sim.requests.put(2, "page everybody");
    });
    rig.runUntil(13, 1);
    EXPECT_EQ(answersTo(rig.sim.requests, 1),
              std::vector<std::string>{"failed: the line is not watched: modem not responding: serial device "
                                       "/dev/ttyS1: No such file or directory (last)"});
    EXPECT_EQ(answersTo(rig.sim.requests, 2),
              std::vector<std::string>{"failed: unknown request \"page everybody\" (last)"});
    // A refusal must leave no trace on the line: nothing was dialled for either request.
    EXPECT_TRUE(rig.dialogue().empty());
}

}  // namespace
}  // namespace telomira::callstest
