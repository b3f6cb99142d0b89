// The status file of a running program: the text it shows for the events of
// a run, its writes (at once, or once the second of the last write is over,
// never more often, without waking the wait for nothing; the end at once),
// a write that fails, and what `telomira --status` makes of the file and
// the lock.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/status_report.h"
#include "core/events.h"
#include "core/program.h"
#include "core/run_status.h"
#include "sim/sim_platform.h"

namespace telomira {
namespace {

// Five minutes apart, so an expected text shows which event a time was taken from: the start is
// stamped t1 and the rendering t2, and "since" has to keep t1 while "updated" shows t2.
const std::string t1 = "2026-12-20T14:00:07+01:00", t2 = "2026-12-20T14:05:07+01:00";

// Takes the event by value and hands the stamped copy back, so that it can be nested in the
// initializer lists of the case tables.
Event at(const std::string& time, Event event) {
    event.time = time;
    return event;
}

// The result may be left out. Where a test only asks that the last call is no longer "none", it
// passes an empty time.
Event callAt(const std::string& time, EventName name, long call, long rings, std::string result = {}) {
    Event event = at(time, plainEvent(name, std::move(result)));
    event.callNumber = call;
    event.rings = rings;
    return event;
}

// A page without a call number (std::nullopt) belongs to a reminder, and the texts below then
// expect "reminder" where "call 3" would stand. For pagesWaiting, `dialled` holds all numbers
// still to dial, separated by spaces.
Event pageAt(const std::string& time, EventName name, std::optional<long> call, std::string dialled,
             std::string result = {}) {
    Event event = at(time, plainEvent(name, std::move(result)));
    event.callNumber = call;
    event.dialled = std::move(dialled);
    return event;
}

// The value of one key of the file's text.
std::string valueOf(const std::string& text, const std::string& key) {
    // The line break in front ties the key to the start of a line, so a key's name inside another
    // line's value is not taken for it. The first line of a file has no break before it, which is
    // why the lookups of "pid" put one in front of the text.
    const std::size_t start = text.find("\n" + key + ": ");
    if (start == std::string::npos) return "(missing)";
    // Skips the line break, the key, the colon and the space. For "state" that is 5 + 3 = 8, the
    // offset of the "w" in "\nstate: watching".
    const std::size_t from = start + key.size() + 3;
    // On a last line without a line break, find() gives npos; the length is then huge and substr()
    // stops at the end of the text.
    return text.substr(from, text.find('\n', from) - from);
}

// Works on the status alone, without a Program or files: takeIntoStatus() folds each event into a
// RunStatus and statusFileText() renders the result.
TEST(StatusFile, ShowsTheStateTheLastCallAndTheLastPageFromTheEvents) {
    Event caller = callAt(t2, EventName::call, 3, 4);
    caller.caller = "5551234";
    // The file has one line for each key, so the break must come out as a space, and the single
    // byte E9 as the two UTF-8 bytes C3 A9.
    caller.callerName = "SMITH,\nJ\xE9";  // a line break and an e acute (Latin-1) from the modem
    struct Case {
        const char* what;
        // Taken in this order after a `started` event that the loop puts before them, which is why
        // an empty list already shows "starting".
        std::vector<Event> events;
        std::string state, lastCall, lastPage;
    };
    // clang-format off
    const Case cases[] = {
        {"just started", {}, "starting", "none", "none"},
        {"a call, then its page being dialled",
         {at(t1, plainEvent(EventName::watching)), caller, pageAt(t2, EventName::dialling, 3, "5550100")},
         "dialling 5550100 for call 3", t2 + " call 3, 4 rings, caller 5551234 SMITH, J\xC3\xA9", "none"},
        {"the page sent: the line is watched again",
         {pageAt(t2, EventName::dialling, 3, "5550100"),
          pageAt(t2, EventName::pageSent, 3, "5550100", "Call Sent Successfully")},
         "watching", "none", t2 + " call 3, 5550100: Call Sent Successfully"},
        {"a reminder's page, busy",
         {at(t1, plainEvent(EventName::watching)), at(t2, plainEvent(EventName::reminder)),
          pageAt(t2, EventName::dialling, std::nullopt, "111"),
          pageAt(t2, EventName::pageFailed, std::nullopt, "111", "Phone is Busy: Will Retry")},
         "watching", "none", t2 + " reminder, 111: Phone is Busy: Will Retry"},
        {"nothing to dial", {pageAt(t2, EventName::pageFailed, 1, "", "No Numbers Selected")}, "starting", "none",
         t2 + " call 1: No Numbers Selected"},
        {"a pick-up call", {callAt(t2, EventName::call, 1, 1), callAt(t2, EventName::pickUp, 1, 1, "Pick Up Call Detected")},
         "starting", t2 + " call 1, 1 ring, Pick Up Call Detected", "none"},
        {"off line while dialling",
         {pageAt(t2, EventName::dialling, 3, "5550100"),
          at(t2, plainEvent(EventName::modemOffline, "serial device /dev/ttyS1: Input/output error"))},
         "off line: serial device /dev/ttyS1: Input/output error", "none", "none"},
        {"back again", {at(t2, plainEvent(EventName::modemOffline)), at(t2, plainEvent(EventName::modemBack))},
         "watching", "none", "none"},
        {"the check failed",
         {at(t2, plainEvent(EventName::modemNotResponding, "serial device /dev/ttyS1: no answer to ATV0"))},
         "modem not responding: serial device /dev/ttyS1: no answer to ATV0", "none", "none"},
        {"the end", {at(t1, plainEvent(EventName::watching)), at(t2, plainEvent(EventName::ended, "exit status 0"))},
         "ended " + t2 + ": exit status 0", "none", "none"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new status for each case; a call or page left from the case before would show up where
        // "none" is expected.
        RunStatus status;
        status.processId = 4242;
        EXPECT_TRUE(takeIntoStatus(status, at(t1, plainEvent(EventName::started))));
        // The results are not checked here, since some of these events, such as a reminder, change
        // nothing that is shown.
        for (const Event& event : c.events) takeIntoStatus(status, event);
        const std::string text = statusFileText(status, t2);
        EXPECT_TRUE(text.starts_with("pid: 4242\nsince: " + t1 + "\nstate: ")) << text;
        EXPECT_EQ(valueOf(text, "state"), c.state);
        EXPECT_EQ(valueOf(text, "last call"), c.lastCall);
        EXPECT_EQ(valueOf(text, "last page"), c.lastPage);
        EXPECT_TRUE(text.ends_with("\nupdated: " + t2 + "\n")) << text;
        // One line break for each key, also when the value is "none". A break let through from a
        // caller's name would make the count too high.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), static_cast<long>(std::size(statusKeys))) << text;
    }
    // Events that show nothing new ask for no write.
    RunStatus status;
    takeIntoStatus(status, at(t1, plainEvent(EventName::watching)));
    // Only the time differs from the event before it, and a later time alone is no change worth a
    // write.
    EXPECT_FALSE(takeIntoStatus(status, at(t2, plainEvent(EventName::watching))));
    EXPECT_FALSE(takeIntoStatus(status, at(t2, plainEvent(EventName::reminder))));
}

struct StatusWrites : ::testing::Test {
    // Must be declared before the program, which is built on this platform and so has to be
    // destroyed before it.
    SimPlatform sim;
    Program p{sim.platform};
    std::int64_t start = 0;

    // Adds both counters, so a test can ask how many writes were made without caring which of the
    // two ways a write took.
    int writes() const { return sim.files.replaceCount + sim.files.viewWriteCount; }

    void SetUp() override {
        // The virtual end lies an hour ahead, far beyond the longest wait of 60 seconds that a
        // test makes on this program.
        sim.waiter.endMs = sim.clock.monotonicMs() + 3'600'000;
        sim.platform.processId = 4242;
        start = p.nowMs();
    }
    // Without a file this gives "(none)", in which valueOf() finds no key and answers "(missing)",
    // so a comparison with an expected value fails with a readable message.
    std::string file() const { return sim.files.content(statusFileName).value_or("(none)"); }
    // Emits the event when the virtual clock reaches start + ms.
    void emitAt(std::int64_t ms, Event event) {
        // The event is captured by value because the callback runs later, inside waitUntil(), when
        // emitAt() has long returned.
        sim.waiter.at(start + ms, [this, event] { emitEvent(p, event); });
    }
    // Only registers the check. It runs while a later waitUntil() carries the virtual clock past
    // that time, so a test must wait at least that far.
    void lookAt(std::int64_t ms, std::function<void()> check) { sim.waiter.at(start + ms, std::move(check)); }
};

// The timeline: a write at 0 ms, changes at 200 and 400 that are held back, the old text still
// there at 999, and one write with both by 1001.
TEST_F(StatusWrites, ChangesWithinASecondWaitForItsEndAndAreWrittenOnce) {
    emitEvent(p, plainEvent(EventName::started));
    EXPECT_EQ(writes(), 1) << "the first change is written at once";
    EXPECT_EQ(valueOf("\n" + file(), "pid"), "4242");
    emitAt(200, plainEvent(EventName::watching));
    emitAt(400, callAt("", EventName::call, 1, 2));
    lookAt(999, [this] {
        EXPECT_EQ(writes(), 1);
        EXPECT_EQ(valueOf(file(), "state"), "starting");
    });
    lookAt(1001, [this] {
        EXPECT_EQ(writes(), 2) << "both changes in one write";
        EXPECT_EQ(valueOf(file(), "state"), "watching");
        EXPECT_NE(valueOf(file(), "last call"), "none");
    });
    // Read right before the wait, so the difference counts this wait alone. Four callbacks, the
    // held write and the end of the wait are six separate moments, within the limit of 8.
    const std::uint64_t waitsBefore = sim.waiter.waits;
    p.waitUntil(start + 60'000);
    EXPECT_EQ(writes(), 2) << "nothing new, nothing written";
    // Woken for the events, the write and the end of the wait; never spun.
    EXPECT_LE(sim.waiter.waits - waitsBefore, 8u);

    // A change a moment after a write waits; the end comes at once and
    // takes the waiting change with it.
    emitEvent(p, plainEvent(EventName::modemOffline, "cause"));
    // Almost a minute has passed since the last write, so this change is not held back.
    EXPECT_EQ(writes(), 3);
    emitEvent(p, plainEvent(EventName::modemBack));
    // The clock has not moved since the write before, so "back" stays in memory for now.
    EXPECT_EQ(writes(), 3);
    emitEvent(p, plainEvent(EventName::ended, "exit status 0"));
    // One write more, not two: the held change and the end go out together.
    EXPECT_EQ(writes(), 4);
    EXPECT_TRUE(valueOf(file(), "state").starts_with("ended ")) << file();
}

// There is no status file yet in this test, and with failWrites set none appears. The events are
// still taken into the status in memory, which is what the last check relies on.
TEST_F(StatusWrites, AWriteThatFailsIsDroppedWithoutANoticeAndTheNextChangeTriesAgain) {
    sim.files.failWrites = true;
    emitEvent(p, plainEvent(EventName::started));
    emitEvent(p, callAt("", EventName::call, 1, 2));
    p.waitUntil(start + 5'000);
    EXPECT_FALSE(sim.files.exists(statusFileName));
    // The status line on the screen stays empty: a failed write is not reported to the user there.
    EXPECT_EQ(p.s.statusLine, "");
    sim.files.failWrites = false;
    // No wait follows, so the write has to happen within this call once files can be written
    // again.
    emitEvent(p, plainEvent(EventName::watching));
    EXPECT_EQ(valueOf(file(), "state"), "watching");
    EXPECT_NE(valueOf(file(), "last call"), "none") << "what was missed is in the next write";
}

TEST_F(StatusWrites, AFullDiskStillTakesItAndTheRunBeforesCallShowsUntilThisRunHasOne) {
    // Unlike in the test above, a file is already in place, and the new text gets into it although
    // failWrites is set. Its pid, 17, differs from this run's 4242, so the pid shows whose text is
    // there.
    sim.files.put(statusFileName, "pid: 17\nstate: watching\nlast call: " + t1 +
                                      " call 1, 4 rings\nlast page: none\nupdated: " + t1 + "\n");
    sim.files.failWrites = true;
    emitEvent(p, plainEvent(EventName::started));
    EXPECT_EQ(valueOf("\n" + file(), "pid"), "4242");
    // The call is carried over from the old file and marked as the last run's; a carried "none"
    // gets no such mark.
    EXPECT_EQ(valueOf(file(), "last call"), t1 + " call 1, 4 rings (last run)");
    EXPECT_EQ(valueOf(file(), "last page"), "none");
    EXPECT_EQ(valueOf(file(), "pages waiting"), "not read yet (starting)") << "never none before it is known";
    Event waiting = pageAt(t1, EventName::pagesWaiting, 1, "5550100", "waiting to dial, due " + t2);
    // The number of pages waiting is a field of its own and comes first in the line, before the
    // page that the event describes.
    waiting.waiting = 1;
    // This event and the call at 3,000 ms are more than a second apart, and the wait to 5,000 ms
    // leaves room for both to be written.
    emitAt(1'500, waiting);
    emitAt(3'000, callAt(t2, EventName::call, 1, 2));
    p.waitUntil(start + 5'000);
    EXPECT_EQ(valueOf(file(), "pages waiting"), "1: call 1, to dial 5550100, waiting to dial, due " + t2);
    // The first call of this run replaces the carried one, and the mark goes with it.
    EXPECT_EQ(valueOf(file(), "last call"), t2 + " call 1, 2 rings");
}

TEST_F(StatusWrites, TheHeartbeatIsRenewedFromTheWaitAsOftenAsTheWatchdogAsks) {
    // Without a watchdog the period is 60 s; with one of 10,000 ms it is half of that, 5,000 ms.
    // Each pair gets a platform and program of its own, so no beats are left over from the pair
    // before.
    for (const auto& [watchdogMs, periodMs] : {std::pair<std::int64_t, std::int64_t>{0, 60'000}, {10'000, 5'000}}) {
        SimPlatform other;
        other.serviceManager.isPresent = watchdogMs > 0;
        other.serviceManager.watchdogIntervalMs = watchdogMs;
        other.waiter.endMs = noDeadline;
        Program q(other.platform);
        const std::int64_t from = q.nowMs();
        emitEvent(q, plainEvent(EventName::started));
        // The extra millisecond puts the beat due at exactly three periods inside the wait. With
        // the one at the start that makes four, for example at 0, 5,000, 10,000 and 15,000 ms.
        q.waitUntil(from + 3 * periodMs + 1);
        EXPECT_EQ(other.heartbeat.periodMs, periodMs);
        EXPECT_EQ(other.heartbeat.beatsMs,
                  (std::vector<std::int64_t>{from, from + periodMs, from + 2 * periodMs, from + 3 * periodMs}));
        // The file names the heartbeat's path, and that path is what the status report later uses
        // to look at it.
        EXPECT_EQ(valueOf(other.files.content(statusFileName).value_or(""), "heartbeat"), "/run/sim/heartbeat");
        emitEvent(q, plainEvent(EventName::ended, "exit status 0"));
        EXPECT_TRUE(other.heartbeat.ended);
    }
}

TEST(StatusFile, ShowsThePagesWaitingUntilNoneWaits) {
    RunStatus status;
    Event waiting = pageAt(t1, EventName::pagesWaiting, 3, "5550100 5550111", "waiting to dial, due " + t2);
    waiting.waiting = 2;
    EXPECT_TRUE(takeIntoStatus(status, waiting));
    EXPECT_EQ(valueOf(statusFileText(status, t2), "pages waiting"),
              "2: call 3, to dial 5550100 5550111, waiting to dial, due " + t2);
    // Without a call number the line says "reminder", and the event's result, here "dialling",
    // closes it.
    Event reminder = pageAt(t1, EventName::pagesWaiting, std::nullopt, "5550100", "dialling");
    reminder.waiting = 1;
    takeIntoStatus(status, at(t1, plainEvent(EventName::reminder)));
    takeIntoStatus(status, reminder);
    EXPECT_EQ(valueOf(statusFileText(status, t2), "pages waiting"), "1: reminder, to dial 5550100, dialling");
    Event none = at(t2, plainEvent(EventName::pagesWaiting));
    // A count of zero brings the line back to "none", and that is a change to be written.
    none.waiting = 0;
    EXPECT_TRUE(takeIntoStatus(status, none));
    EXPECT_EQ(valueOf(statusFileText(status, t2), "pages waiting"), "none");
}

TEST(StatusFile, ShowsWhatTheCallersFileDecidedAndItsRules) {
    RunStatus status;
    EXPECT_TRUE(takeIntoStatus(status, at(t1, plainEvent(EventName::callersFile, "4 rules in force"))));
    Event ignored = callAt(t2, EventName::call, 3, 2);
    ignored.caller = "8005551234";
    // The decision and its rule are added after the caller, as "ignore (rule 1)".
    ignored.decision = "ignore";
    ignored.ruleLine = 1;
    takeIntoStatus(status, ignored);
    const std::string text = statusFileText(status, t2);
    EXPECT_EQ(valueOf(text, "callers"), "4 rules in force");
    EXPECT_EQ(valueOf(text, "last call"), t2 + " call 3, 2 rings, caller 8005551234, ignore (rule 1)");
}

// The exit statuses in the table: 0 when the line is watched, 1 when the program runs but does not
// watch, 3 when it does not run, and 4 when it cannot be told.
TEST(StatusReport, TheLockTheFileAndTheHeartbeatSayWhetherTheLineIsWatched) {
    const std::string dir = "/home/me/telomira";
    const std::string head = "pid: 4242\nsince: " + t1 + "\n";
    // Head and tail are the lines that the report passes on unchanged; state, watched and
    // heartbeat are the ones it may reword or leave out.
    const std::string tail = "last call: none\nlast page: " + t2 +
                             " call 3, 111: Call Sent Successfully\npages waiting: none\ncallers: none\n";
    const auto file = [&](const std::string& state, const std::string& watched) {
        return head + "state: " + state + "\nwatched: " + watched + "\n" + tail + "heartbeat: /run/hb\nupdated: " + t2 +
               "\n";
    };
    const std::string working = file("watching", "yes");
    const std::string ended = file("ended " + t2 + ": exit status 0", "no (ended)");
    const std::string dialog = file("modem not responding: no answer to ATV0", "no since " + t2);
    // Age and period in milliseconds, then the error if it cannot be read. The stale one, at
    // 181,000 ms, is one second past three periods of 60,000.
    const HeartbeatLook fresh{2'000, 60'000, ""}, stale{181'000, 60'000, ""}, unreadable{0, 0, "Permission denied"};
    const std::string freshLine = "heartbeat: 2 s ago (renewed every 60 s)\n";
    struct Case {
        const char* what;
        bool running;
        std::optional<std::string> file;
        HeartbeatLook heartbeat;
        int exitStatus;
        std::string text;
    };
    // When the program does not run, the report leaves out "watched" and the heartbeat. A file
    // that still says "watching" then means a run that did not get to write its end, while text
    // that is no status file adds nothing.
    const Case cases[] = {
        {"watching", true, working, fresh, 0,
         "running: yes\ndirectory: " + dir + "\n" + head + "state: watching\nwatched: yes\n" + tail + freshLine +
             "updated: " + t2 + "\n"},
        {"a dialog waits", true, dialog, fresh, 1,
         "running: yes\ndirectory: " + dir + "\n" + head + "state: modem not responding: no answer to ATV0\n" +
             "watched: no since " + t2 + "\n" + tail + freshLine + "updated: " + t2 + "\n"},
        {"stopped or frozen", true, working, stale, 1,
         "running: yes\ndirectory: " + dir + "\n" + head + "state: watching\nwatched: no (no sign of life)\n" + tail +
             "heartbeat: 181 s ago (renewed every 60 s): the program does not go round its wait (stopped or "
             "frozen)\nupdated: " +
             t2 + "\n"},
        {"a heartbeat this user cannot read", true, working, unreadable, 4,
         "running: yes\ndirectory: " + dir + "\n" + head +
             "state: watching\nwatched: unknown (its heartbeat cannot be read)\n" + tail +
             "heartbeat: cannot be read (Permission denied): /run/hb\nupdated: " + t2 + "\n"},
        {"running, no file", true, std::nullopt, fresh, 4,
         "running: yes\ndirectory: " + dir + "\nstate: unknown (no status file)\n"},
        {"never ran", false, std::nullopt, fresh, 3, "running: no\ndirectory: " + dir + "\n"},
        {"ended by itself", false, ended, fresh, 3,
         "running: no\ndirectory: " + dir + "\n" + head + "state: ended " + t2 + ": exit status 0\n" + tail +
             "updated: " + t2 + "\n"},
        {"killed", false, working, stale, 3,
         "running: no\ndirectory: " + dir + "\n" + head +
             "state: stopped without ending (killed, or the machine stopped); it was watching at " + t2 + "\n" + tail +
             "updated: " + t2 + "\n"},
        {"not a status file", false, "garbage\n", fresh, 3, "running: no\ndirectory: " + dir + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The order is directory, running, why the lock cannot be asked, the file, why the file
        // cannot be read, and the function that looks at a heartbeat. That function also checks
        // that it is asked for the path written in the file.
        StatusFacts facts{dir, c.running, "", c.file, "", [&](const std::string& path) {
                              EXPECT_EQ(path, "/run/hb");
                              return c.heartbeat;
                          }};
        const StatusReport report = statusReport(facts);
        EXPECT_EQ(report.exitStatus, c.exitStatus);
        EXPECT_EQ(report.text, c.text);
    }
    // What cannot be told is said so, with exit status 4 when not even the
    // lock can be asked.
    StatusFacts unreadableFile{dir, true, "", std::nullopt, "cannot read .telomira.status: Permission denied", {}};
    // The heartbeat function is empty here, and calling it would throw; without a file there is no
    // path to look at.
    EXPECT_EQ(statusReport(unreadableFile).exitStatus, 4);
    EXPECT_EQ(statusReport(unreadableFile).text, "running: yes\ndirectory: " + dir +
                                                     "\nstate: unknown (cannot read .telomira.status: Permission "
                                                     "denied)\n");
    // The reason given for the lock outweighs the `false` before it: the report says "unknown",
    // not "no", and shows nothing of the file, though that is complete.
    StatusFacts noLock{dir, false, "cannot read ./.telomira.lock nor the system's table of locks", working, "", {}};
    const StatusReport unknown = statusReport(noLock);
    EXPECT_EQ(unknown.exitStatus, 4);
    EXPECT_EQ(unknown.text, "running: unknown\ndirectory: " + dir +
                                "\nstate: unknown (cannot read ./.telomira.lock nor the system's table of locks)\n");
    // A file caught half written is read again.
    EXPECT_TRUE(wholeStatusFile(working));
    // A line after "updated" means that two texts are mixed, since "updated" is the last line of a
    // whole file.
    EXPECT_FALSE(wholeStatusFile(working + "last call: none\n"));
    // Cuts off the last line break, the time zone and the seconds, so the last line is there but
    // not finished.
    EXPECT_FALSE(wholeStatusFile(working.substr(0, working.size() - 10)));
}

}  // namespace
}  // namespace telomira
