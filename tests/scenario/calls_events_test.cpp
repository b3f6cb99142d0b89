// The events of a run through the whole program: which events a call, a
// pick-up call, failed and sent pages, reminders and the modem bring, as
// lines of the events file and as event commands; that the paging is the
// same with and without the outlets, however the commands behave; and how
// troubles of the outlets are noted on the status panel.
#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include "calls_fixture.h"
#include "core/event_commands.h"
#include "core/event_outlets.h"
#include "core/events.h"
#include "sim/caller_id_block.h"

namespace telomira::callstest {
namespace {

// The same name is the key under which the simulated file is looked up, so the option and the
// lookup must agree.
const std::string eventsFile = "events.jsonl";

// Sets both outlets on the program's options, not in the settings files. Call it before the run,
// or the "started" event is missed. The command is only recorded by the simulation.
void switchOutletsOn(CallRig& rig) {
    rig.program.options.eventsFile = eventsFile;
    rig.program.options.eventCommand = "notify";
}

// The pages-waiting events, which come with every page, are left out here;
// the tests of the pending file (calls_restart_test.cpp) check them. They
// run no event command.
bool pagesWaiting(const std::string& line) { return line.find(R"("event":"pages-waiting")") != std::string::npos; }

// Splits the simulated file at its line ends. A file that was never written gives an empty list.
// Text left after the last line end fails the test but is not returned, so a half-written line
// cannot pass as an event.
std::vector<std::string> eventLines(const CallRig& rig) {
    std::vector<std::string> lines;
    const auto found = rig.sim.eventsFile.files.find(eventsFile);
    if (found == rig.sim.eventsFile.files.end()) return lines;
    std::string line;
    for (char c : found->second) {
        if (c != '\n') {
            line += c;
            continue;
        }
        if (!pagesWaiting(line)) lines.push_back(line);
        line.clear();
    }
    EXPECT_TRUE(line.empty()) << "a line without its end: " << line;
    return lines;
}

// The lines without their time stamps, which the tests check on their own.
std::vector<std::string> eventsWithoutTime(const CallRig& rig) {
    std::vector<std::string> lines = eventLines(rig);
    // Only the length of this sample counts. Stamps have a fixed width, so cutting 36 characters
    // and putting the brace back turns a line into {"event":"started"} whatever its time.
    const std::string stamp = "{\"time\":\"2026-03-05T13:00:00+00:00\",";
    for (std::string& line : lines) {
        // The check does not stop the test. A line shorter than the stamp would then make substr
        // throw, so the message with the line is printed first.
        EXPECT_TRUE(line.starts_with("{\"time\":\"2026-03-05T")) << line;
        line = "{" + line.substr(stamp.size());
    }
    return lines;
}

// The text {"time":" takes 9 characters and the stamp 25, from the year to the +00:00 offset.
std::string timeOf(const std::string& line) { return line.substr(9, 25); }

// The notices of the status panel (entries that start with four blanks and
// a letter).
std::vector<std::string> notices(const CallRig& rig) {
    // A notice too long for one row fills several, and each row counts as its own element here.
    // The size is tested first so that e[4] exists.
    std::vector<std::string> found;
    for (const std::string& e : rig.entries())
        if (e.size() > 4 && e.starts_with("    ") && e[4] != ' ') found.push_back(e);
    return found;
}

std::string commandEvent(const SimProcesses::Command& command) {
    return SimProcesses::environmentValue(command, "TELOMIRA_EVENT");
}

TEST(CallEvents, EachEventOfACallReachesBothOutletsAndThePagingStaysTheSame) {
    // The first rig keeps its outlets off and serves as the measure. Both get the same rings at
    // the same simulated times, so any difference between them comes from the outlets.
    CallRig plain, withOutlets;
    switchOutletsOn(withOutlets);
    for (CallRig* rig : {&plain, &withOutlets}) {
        rig->writeFiles({1});
        // The four rings are six seconds apart, from 13:01:10 to 13:01:28, and are counted eight
        // seconds after the last, at 13:01:36. The default delay of 1 minute 45 seconds then puts
        // the dial at 13:03:21.
        rig->modem.ring(4, rig->at(13, 1, 10), CallerIdBlock::of("0305", "1301", "5551234", "SMITH, JOHN").text());
        rig->runUntil(13, 5);
    }
    EXPECT_EQ(withOutlets.dialogue(), (std::vector<std::string>{"ATDT111@1*13:01*4#;H0", "ATH"}));
    EXPECT_EQ(withOutlets.dialogue(), plain.dialogue());
    // Equal arrival times show more than equal dialogue: running the outlets does not delay the
    // dial even by a millisecond of simulated time.
    EXPECT_EQ(withOutlets.receivedAt("ATDT"), plain.receivedAt("ATDT"));
    EXPECT_EQ(withOutlets.log(), plain.log());
    EXPECT_EQ(withOutlets.program.s.statusLine, plain.program.s.statusLine);
    EXPECT_TRUE(plain.sim.eventsFile.files.empty());
    EXPECT_TRUE(plain.sim.processes.commands.empty());

    const std::vector<std::string> lines = eventLines(withOutlets);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], R"({"time":"2026-03-05T13:00:00+00:00","event":"started"})");
    // The rings are counted 8 seconds after the fourth.
    EXPECT_EQ(
        lines[1],
        R"({"time":"2026-03-05T13:01:36+00:00","event":"call","call":1,"rings":4,"caller":"5551234","name":"SMITH, JOHN"})");
    EXPECT_EQ(
        lines[2].substr(lines[2].find(",\"event\"")),
        R"(,"event":"page-sent","call":1,"rings":4,"caller":"5551234","name":"SMITH, JOHN","dialled":"111","result":"Call Sent Successfully"})");
    // Comparing the stamps as text gives their order in time, because they have one width, one
    // offset and the largest unit first.
    EXPECT_GE(timeOf(lines[2]), "2026-03-05T13:03:21");

    const auto& commands = withOutlets.sim.processes.commands;
    ASSERT_EQ(commands.size(), 3u);
    const char* names[] = {"started", "call", "page-sent"};
    for (std::size_t i = 0; i < commands.size(); ++i) {
        EXPECT_EQ(commands[i].request.command, "notify");
        EXPECT_EQ(commands[i].request.outputFile, "TL_HOOK.LOG");
        EXPECT_EQ(commandEvent(commands[i]), names[i]);
    }
    EXPECT_EQ(SimProcesses::environmentValue(commands[1], "TELOMIRA_CALLER"), "5551234");
    EXPECT_EQ(SimProcesses::environmentValue(commands[2], "TELOMIRA_DIALLED"), "111");
    // The command and the file line carry one and the same time, so a reader can match the two
    // outlets by it.
    EXPECT_EQ(SimProcesses::environmentValue(commands[2], "TELOMIRA_TIME"), timeOf(lines[2]));
}

TEST(CallEvents, EveryFailedAttemptIsAnEventWithItsResultText) {
    struct Case {
        const char* what;
        std::vector<int> outcomes;
        // An initializer_list only refers to its elements. They live as long as the table because
        // each row is built in place; a Case copied out of this function would refer to elements
        // that are gone.
        std::initializer_list<int> selected;
        // These are fragments that begin with the event name and its closing quote. The loop below
        // adds the opening {"event":" and the final brace.
        std::vector<std::string> pageEvents;
        int joiningRings = 0;  // of a call without caller ID that joins the cycle
    };
    const std::string call = R"("call":1,"rings":2,"caller":"5551234")";
    // clang-format off
    const Case cases[] = {
        {"busy until given up", {7, 7, 7, 7}, {1},
         {"page-failed\"," + call + R"(,"dialled":"111","result":"Phone is Busy: Will Retry")",
          "page-failed\"," + call + R"(,"dialled":"111","result":"Phone is Busy: Will Retry")",
          "page-failed\"," + call + R"(,"dialled":"111","result":"Phone is Busy: Will Retry")",
          "page-failed\"," + call + R"(,"dialled":"111","result":"Giving Up after 3 retries")"}},
        {"no dial tone, then the second number", {6, 0, 0}, {1, 2},
         {"page-failed\"," + call + R"(,"dialled":"111","result":"Phone in use - Will Retry")",
          "page-sent\"," + call + R"(,"dialled":"111","result":"Call Sent Successfully")",
          "page-sent\"," + call + R"(,"dialled":"222","result":"Call Sent Successfully")"}},
        {"no numbers selected", {}, {}, {"page-failed\"," + call + R"(,"result":"No Numbers Selected")"}},
        // The page of a cycle that gathered two calls carries the rings of both.
        {"busy, then sent, for two calls", {7, 0}, {1},
         {R"(call","call":2,"rings":3)",
          R"(page-failed","call":2,"rings":5,"dialled":"111","result":"Phone is Busy: Will Retry")",
          R"(page-sent","call":2,"rings":5,"dialled":"111","result":"Call Sent Successfully")"},
         3},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CallRig rig;
        switchOutletsOn(rig);
        rig.writeFiles(c.selected);
        for (int code : c.outcomes) rig.modem.queueDialOutcome(DialOutcome::result(code));
        rig.modem.ring(2, rig.at(13, 1, 10), CallerIdBlock::of("0305", "1301", "5551234").text());
        // The second call comes at 13:02, before the first page is dialled, and so joins its
        // cycle. The page then tells of call 2 with 2 + 3 = 5 rings, and without a caller, since
        // the later call brought none.
        if (c.joiningRings > 0) rig.ringAt(c.joiningRings, 13, 2, 0);
        rig.runUntil(13, 10);
        std::vector<std::string> expected{R"({"event":"started"})", R"({"event":"call",)" + call + "}"};
        for (const std::string& page : c.pageEvents) expected.push_back("{\"event\":\"" + page + "}");
        EXPECT_EQ(eventsWithoutTime(rig), expected);
    }
}

TEST(CallEvents, APickUpCallIsACallAndThenAPickUpWithItsResult) {
    struct Case {
        const char* what;
        Long pickUpMode;
        std::vector<std::pair<int, int>> rings;  // count, minute (at 10 seconds past)
        std::vector<std::string> lastEvents;
    };
    // clang-format off
    const Case cases[] = {
        {"toll saver", 3, {{4, 1}, {2, 6}},
         {R"({"event":"call","call":2,"rings":2})",
          R"({"event":"pick-up","call":2,"rings":2,"result":"Pick Up Call Pending"})"}},
        {"assume", 1, {{4, 1}, {2, 6}},
         {R"({"event":"call","call":2,"rings":2})",
          R"({"event":"pick-up","call":2,"rings":2,"result":"Pick up Call - Ignored"})"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CallRig rig;
        switchOutletsOn(rig);
        rig.config.pickUpMode = c.pickUpMode;
        rig.writeFiles({1});
        // The first call, with four rings, is paged in both modes. The second comes five minutes
        // later, after that page is done, and is the one taken as a pick-up call.
        for (const auto& [count, minute] : c.rings) rig.ringAt(count, 13, minute, 10);
        rig.runUntil(13, 10);
        const std::vector<std::string> events = eventsWithoutTime(rig);
        // The two last events are taken by stepping back from the end, which is valid only with at
        // least two in the list.
        ASSERT_GE(events.size(), 2u);
        EXPECT_EQ(std::vector<std::string>(events.end() - 2, events.end()), c.lastEvents);
        EXPECT_EQ(rig.dialogue().size(), 2u) << "one page, for the first call";
    }

    // The pick-up code: one ring, and the line rings again within the window.
    CallRig rig;
    switchOutletsOn(rig);
    rig.config.pickUpMode = 2;
    rig.writeFiles({1});
    rig.ringAt(1, 13, 1, 10);
    // The line rings again 20 seconds after the single ring. This second ringing completes the
    // pick-up code and brings no call event of its own.
    rig.ringAt(2, 13, 1, 30);
    rig.runUntil(13, 5);
    EXPECT_EQ(eventsWithoutTime(rig), (std::vector<std::string>{
                                          R"({"event":"started"})",
                                          R"({"event":"call","call":1,"rings":1})",
                                          R"({"event":"pick-up","call":1,"rings":1,"result":"Pick Up Call Detected"})",
                                      }));
    EXPECT_TRUE(rig.dialogue().empty());
}

TEST(CallEvents, ReminderAndPowerFailurePagesCarryNoCall) {
    for (const bool powerFailure : {false, true}) {
        SCOPED_TRACE(powerFailure ? "power failure" : "reminder");
        CallRig rig;
        switchOutletsOn(rig);
        // powerFailEnabled() gives access to the setting itself, so the result can be assigned to.
        // As with the reminder selection, 2 means on and 1 means off.
        rig.config.powerFailEnabled() = powerFailure ? 2 : 1;
        rig.config.reminderSelected[1] = 2;
        rig.config.reminderTimes[1] = " 1:05 PM";
        rig.config.reminderMessages[1] = "99";
        rig.writeFiles({1});
        // There is only one busy result, and the first page of the run takes it. After a power
        // failure that is the power failure page, otherwise the reminder page, which is why the
        // expected failure moves between the two branches.
        rig.modem.queueDialOutcome(DialOutcome::result(7));
        rig.runUntil(13, 8);
        std::vector<std::string> expected{R"({"event":"started"})"};
        if (powerFailure) {
            expected.push_back(R"({"event":"power-failure"})");
            expected.push_back(R"({"event":"page-failed","dialled":"111","result":"Phone is Busy: Will Retry"})");
            expected.push_back(R"({"event":"page-sent","dialled":"111","result":"Call Sent Successfully"})");
        }
        expected.push_back(R"({"event":"reminder"})");
        if (!powerFailure) {
            expected.push_back(R"({"event":"page-failed","dialled":"111","result":"Phone is Busy: Will Retry"})");
        }
        expected.push_back(R"({"event":"page-sent","dialled":"111","result":"Call Sent Successfully"})");
        EXPECT_EQ(eventsWithoutTime(rig), expected);
    }
}

TEST(CallEvents, TheModemOffLineAndBackAreEventsOnce) {
    // Noise while rings are counted, then a device that goes away for a while.
    CallRig rig;
    switchOutletsOn(rig);
    rig.writeFiles({1});
    rig.ringAt(1, 13, 1, 10);
    // The noise arrives two seconds after the ring, while the program still counts rings. This
    // first outage brings an event without a result text, unlike the lost device later.
    rig.modem.sendCallerId("\r\nXQ#r!!Lp\r\n", rig.at(13, 1, 12));
    rig.sim.waiter.at(rig.at(13, 3, 0), [&] { rig.sim.serial.deviceLost = true; });
    rig.sim.waiter.at(rig.at(13, 4, 0), [&] { rig.sim.serial.deviceLost = false; });
    rig.runUntil(13, 6);
    const std::vector<std::string> events = eventsWithoutTime(rig);
    // Each outage leaves the line unwatched for its length: watch-stopped
    // with the state, watch-resumed when it is watched again.
    const std::string cause = events.size() > 5 ? events[5] : "(missing)";
    EXPECT_TRUE(cause.starts_with(R"({"event":"modem-offline","result":"Modem failure: )"))
        << "the cause of the second outage";
    // The offset of 2 skips the colon and the quote, so the rest runs from "Modem failure" through
    // the closing quote and brace. That is why the expected line below adds no ending. Without a
    // match, npos + 2 wraps to 1 and substr still works.
    const std::string lost = cause.substr(cause.find(":\"Modem") + 2);
    EXPECT_EQ(events, (std::vector<std::string>{
                          R"({"event":"started"})",
                          R"({"event":"modem-offline"})",
                          R"({"event":"watch-stopped","result":"off line"})",
                          R"({"event":"modem-back"})",
                          R"({"event":"watch-resumed"})",
                          cause,
                          R"({"event":"watch-stopped","result":"off line: )" + lost,
                          R"({"event":"modem-back"})",
                          R"({"event":"watch-resumed"})",
                      }));
}

TEST(CallEvents, CommandsThatHangAreEndedAfterAMinuteAndNotedOnceWhileThePagingGoesOn) {
    CallRig plain, hanging;
    switchOutletsOn(hanging);
    // With -1 a command does not end by itself, and it also ignores the request to end. Only the
    // forced stop is left to finish it.
    hanging.sim.processes.runsForMs = -1;
    hanging.sim.processes.ignoreTerminate = true;
    std::vector<std::string> screenAfterFirst;
    // The "started" command runs from 13:00:00 and is asked to end at 13:01:00, so one second
    // later the note must already be on the screen. The first ring is still nine seconds away.
    hanging.probeAt(13, 1, 1, [&] {
        for (int row = 8; row <= 10; ++row) screenAfterFirst.push_back(trimRight(hanging.program.screen.text(row)));
    });
    for (CallRig* rig : {&plain, &hanging}) {
        rig->writeFiles({1});
        rig->ringAt(4, 13, 1, 10);
        rig->ringAt(3, 13, 6, 10);
        rig->runUntil(13, 12);
    }
    EXPECT_EQ(hanging.dialogue(), plain.dialogue());
    EXPECT_EQ(hanging.receivedAt("ATDT"), plain.receivedAt("ATDT"));
    EXPECT_EQ(hanging.receivedAt("ATDT", 2), plain.receivedAt("ATDT", 2));
    EXPECT_EQ(hanging.log(), plain.log());

    // started, call, page-sent, call, page-sent: each asked to end after
    // 60 seconds and forced 5 seconds later.
    const auto& commands = hanging.sim.processes.commands;
    ASSERT_EQ(commands.size(), 5u);
    for (const auto& c : commands) {
        // Both stops must be there before they are indexed. A command that obeyed the request
        // would have only the first.
        ASSERT_EQ(c.stops.size(), 2u) << commandEvent(c);
        EXPECT_EQ(c.stops[0].ms, c.startedMs + eventCommandTimeLimitMs);
        EXPECT_FALSE(c.stops[0].force);
        EXPECT_EQ(c.stops[1].ms, c.stops[0].ms + eventCommandGraceMs);
        EXPECT_TRUE(c.stops[1].force);
    }
    EXPECT_EQ(commands[0].stops[0].ms, hanging.at(13, 1, 0));
    const std::string note = "    Event command ended after running for 60 seconds";
    // Five commands run into the limit, yet the panel holds one note: a repeated trouble of the
    // same kind is not noted again while no command succeeds.
    EXPECT_EQ(notices(hanging), std::vector<std::string>{note});
    // Shown at once on the idle screen, before the entry that waits.
    EXPECT_EQ(screenAfterFirst, (std::vector<std::string>{note, entry(1, "13:01", waitingTail), ""}));
}

TEST(CallEvents, AFailingCommandIsNotedOnceUntilOneSucceeds) {
    CallRig rig;
    switchOutletsOn(rig);
    rig.sim.processes.runsForMs = -1;
    rig.writeFiles({1});
    rig.ringAt(2, 13, 1, 10);
    rig.ringAt(2, 13, 5, 10);
    SimProcesses& processes = rig.sim.processes;
    // Each command is ended by hand, soon enough to stay under the 60-second limit. The call of
    // 13:01:24, for example, is ended at 13:02:00. The second failure with status 2 adds no note;
    // the success at 13:04 makes the next failure count as new.
    rig.sim.waiter.at(rig.at(13, 0, 30), [&] { processes.finishAll(2); });  // started
    rig.sim.waiter.at(rig.at(13, 2, 0), [&] { processes.finishAll(2); });   // call
    rig.sim.waiter.at(rig.at(13, 4, 0), [&] { processes.finishAll(0); });   // page-sent
    rig.sim.waiter.at(rig.at(13, 6, 0), [&] { processes.finishAll(5); });   // call
    // The run stops before the second call is paged, which would be at about 13:07:09. The
    // dialogue therefore holds only the first page's dial and hang-up.
    rig.runUntil(13, 6, 30);
    EXPECT_EQ(notices(rig), (std::vector<std::string>{"    Event command failed (exit status 2)",
                                                      "    Event command failed (exit status 5)"}));
    EXPECT_EQ(rig.dialogue().size(), 2u);
}

TEST(CallEvents, ACommandThatCannotStartIsNotedAndThePagingGoesOn) {
    CallRig rig;
    switchOutletsOn(rig);
    rig.sim.processes.failStart = true;
    rig.writeFiles({1});
    rig.ringAt(2, 13, 1, 10);
    rig.runUntil(13, 5);
    // The whole reason, in as many rows as it takes.
    EXPECT_EQ(notices(rig),
              (std::vector<std::string>{
                  "    Event command not started: cannot start the event command: No such file or", "    directory"}));
    EXPECT_EQ(rig.dialogue(), (std::vector<std::string>{"ATDT111@1*13:01*2#;H0", "ATH"}));
    // The file outlet does not depend on the command outlet: started, call and page-sent are still
    // written while each start fails.
    EXPECT_EQ(eventLines(rig).size(), 3u);
}

TEST(CallEvents, AnEventsFileThatCannotBeWrittenIsNotedOnceUntilALineGetsThrough) {
    CallRig rig;
    switchOutletsOn(rig);
    // Without a command only the file outlet is on, so the notices can come from nothing else.
    rig.program.options.eventCommand.clear();
    rig.sim.eventsFile.failWrites = true;
    rig.writeFiles({1});
    rig.ringAt(2, 13, 1, 10);
    rig.ringAt(2, 13, 6, 10);
    // Writing works only from 13:02 to 13:04, a window that takes in the first page at about
    // 13:03:09 but neither call event.
    rig.sim.waiter.at(rig.at(13, 2, 0), [&] { rig.sim.eventsFile.failWrites = false; });
    rig.sim.waiter.at(rig.at(13, 4, 0), [&] { rig.sim.eventsFile.failWrites = true; });
    rig.runUntil(13, 10);
    // started and the first call are lost and noted; the page gets through;
    // the second call is lost and noted again.
    const std::string note = "    Events file: cannot append to events.jsonl: No space left on device";
    EXPECT_EQ(notices(rig), (std::vector<std::string>{note, note}));
    // Lost events are dropped and not kept for later: the file holds only the page that fell in
    // the window. The second page, after 13:08, is lost too, but adds no third note.
    EXPECT_EQ(eventsWithoutTime(rig),
              std::vector<std::string>{
                  R"({"event":"page-sent","call":1,"rings":2,"dialled":"111","result":"Call Sent Successfully"})"});
    EXPECT_EQ(rig.dialogue().size(), 4u);
}

TEST(EventCommands, AtMostEightRunAndABurstBeyondTheWaitingRoomIsDroppedWithANote) {
    SimPlatform sim;
    Program p(sim.platform);
    p.options.eventCommand = "notify";
    // No command ends by itself, so no place becomes free during the burst and the numbers below
    // are exact.
    sim.processes.runsForMs = -1;
    const std::size_t burst = mostRunningEventCommands + mostWaitingEventCommands + 5;
    for (std::size_t i = 0; i < burst; ++i) {
        Event e = plainEvent(EventName::call);
        // The position in the burst serves as the call number, which lets the order of the starts
        // be read back from the environment.
        e.callNumber = static_cast<long>(i);
        emitEvent(p, e);
    }
    EXPECT_EQ(sim.processes.commands.size(), mostRunningEventCommands);
    EXPECT_EQ(p.outlets->commands.waiting.size(), mostWaitingEventCommands);
    // Five events find no room, but the status line holds the note once and nothing else.
    EXPECT_EQ(p.s.statusLine, "    Event command not run for \"call\": too many waiting\r");

    // Three end: three waiting ones start, in the order of their events.
    for (long id : {1000L, 1003L, 1007L}) sim.processes.finish(id, 0);
    // No run loop is active in this test, so the queue has to be served by hand. Until then the
    // ended commands do not make room for waiting ones.
    p.outlets->commands.service(p);
    ASSERT_EQ(sim.processes.commands.size(), mostRunningEventCommands + 3);
    EXPECT_EQ(sim.processes.runningCount(), mostRunningEventCommands);
    // Commands 0 to 7 are the first eight events, so the next three started must be events 8, 9
    // and 10. Index and call number agree only if the queue is served in order of arrival.
    for (std::size_t i = mostRunningEventCommands; i < sim.processes.commands.size(); ++i)
        EXPECT_EQ(SimProcesses::environmentValue(sim.processes.commands[i], "TELOMIRA_CALL"), std::to_string(i));
    EXPECT_EQ(p.outlets->commands.waiting.size(), mostWaitingEventCommands - 3);
}

}  // namespace
}  // namespace telomira::callstest
