/*
 * Plays a world's plan against the whole program in virtual time and gathers what came of it.
 * Before the first run, the files are written and the calls, faults and probes are queued as
 * callbacks on the simulated clock. A loop then builds a Station, runs it until a fault, its own
 * exit or the world's end stops it, and starts another after the downtime. Faults that end a run
 * store the reason and throw out of the program. The files, modem and clock live on across runs,
 * and moments are turned from the clock's time into the world's time for the record.
 */
#include "sim/world/world_runner.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <memory>
#include <optional>
#include <sstream>

#include "core/normalize_time.h"
#include "app/station.h"
#include "sim/caller_id_block.h"
#include "sim/sim_platform.h"
#include "store/numbers_file.h"
#include "store/reminders_file.h"
#include "store/settings_file.h"

namespace telomira::world {
namespace {

// A program that ended by itself is started again after this, as the
// service does.
constexpr std::int64_t serviceRestartMs = 5 * secondMs;
// A power cut armed for the next write comes at the latest this long after.
constexpr std::int64_t longestWaitForWriteMs = 60 * secondMs;
// A device lost during a dial without a length of its own comes back after this.
constexpr std::int64_t deviceBackMs = 20 * secondMs;
constexpr const char* logFileName = "TL_LOG.DAT";
constexpr const char* eventsFileName = "events.jsonl";

// Compares without regard to case by raising its own copy of the name, so logFileName itself has
// to stay in capitals. The unsigned char matters, as toupper is undefined for negative values.
bool isLogFile(std::string name) {
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return name == logFileName;
}

// The program's files as MemoryFiles keeps them, with each append to the
// call log noted: when, and what of it reached the disk (all of it, none
// on a full disk, a part when the power was cut in the middle).
class WatchedFiles : public Files {
public:
    // The base time is held by reference because the Runner builds this object before its
    // constructor body sets that time; a copy would stay at 0.
    WatchedFiles(MemoryFiles& store, const SimClock& clock, const std::int64_t& baseMs, std::vector<TimedLine>& writes)
        : store_(store), clock_(clock), baseMs_(baseMs), writes_(writes) {}

    std::optional<std::string> readFile(const std::string& name, std::size_t maxBytes) override {
        return store_.readFile(name, maxBytes);
    }
    std::string readFileEnd(const std::string& name, std::size_t maxBytes) override {
        return store_.readFileEnd(name, maxBytes);
    }
    std::optional<FileStamp> modifiedStamp(const std::string& name) override { return store_.modifiedStamp(name); }
    void replaceFile(const std::string& name, std::string_view content) override { store_.replaceFile(name, content); }
    void writeOwnView(const std::string& name, std::string_view content) override {
        store_.writeOwnView(name, content);
    }
    void lockDirectory() override { store_.lockDirectory(); }
    // Other files pass straight through. For the call log the size before the append is kept, so
    // that what really reached the disk can be read back afterwards instead of trusting the
    // content asked for.
    void appendFile(const std::string& name, std::string_view content) override {
        if (!isLogFile(name)) return store_.appendFile(name, content);
        const std::size_t before = store_.content(name).value_or("").size();
        try {
            store_.appendFile(name, content);
        } catch (...) {
            // An append may throw after part of it was stored, as when the power cut's callback
            // ends the run from inside the write. That part is noted first, and the exception goes
            // on so that the caller sees the same failure as without the watching.
            note(name, before);
            throw;
        }
        note(name, before);
    }

private:
    // Takes the bytes beyond the old size. With 100 bytes before and an append of 40 cut after 15,
    // the entry holds those 15; when nothing was added there is no entry.
    void note(const std::string& name, std::size_t before) {
        const std::string now = store_.content(name).value_or("");
        if (now.size() > before) writes_.push_back({clock_.monotonicMs() - baseMs_, now.substr(before)});
    }

    MemoryFiles& store_;
    const SimClock& clock_;
    const std::int64_t& baseMs_;
    std::vector<TimedLine>& writes_;
};

// The events file: every line, when it was written.
class RecordedEvents : public EventsFile {
public:
    RecordedEvents(const SimClock& clock, const std::int64_t& baseMs, std::vector<TimedLine>& lines)
        : clock_(clock), baseMs_(baseMs), lines_(lines) {}
    // The file name is ignored, since the one events file is kept as a list. The line feed is
    // taken off so that an entry is the bare line.
    void appendLine(const std::string&, std::string_view line) override {
        if (line.ends_with('\n')) line.remove_suffix(1);
        lines_.push_back({clock_.monotonicMs() - baseMs_, std::string(line)});
    }

private:
    const SimClock& clock_;
    const std::int64_t& baseMs_;
    std::vector<TimedLine>& lines_;
};

// Builds the program's state that writeFiles turns into its settings, numbers and reminders files.
// The on/off fields set here use 2 for on and 1 for off. A delay of 90 seconds is split into "1"
// minute and "30" seconds, as texts.
State configured(const WorldSettings& w) {
    State s;
    s.pickUpMode = w.pickUpMode;
    s.pickUpsPerCall = w.pickUpsPerCall;
    s.dialStartMode = static_cast<Int>(w.dialStartMode);
    s.beginDialMinutes = std::to_string(w.beginDialSeconds / 60);
    s.beginDialSeconds = std::to_string(w.beginDialSeconds % 60);
    s.retryCount = static_cast<Int>(w.retryCount);
    s.retryIntervalSeconds = static_cast<Int>(w.retryIntervalSeconds);
    for (int i = 1; i <= 5; ++i) {
        s.phoneNumbers[static_cast<std::size_t>(i)] = {entryNumber(i), "Pager " + std::to_string(i)};
        s.numberSelected[static_cast<std::size_t>(i)] = 1;
    }
    // Entries 1 to 5 were set to off above, so the chosen ones are raised here; element 0 holds
    // how many are chosen and must agree with them.
    for (int entry : w.selected) s.numberSelected[static_cast<std::size_t>(entry)] = 2;
    s.numberSelected[0] = static_cast<Int>(w.selected.size());
    // With two numbers the group dialing modes are off (not unavailable):
    // every number is dialled, in order, and retried.
    if (w.selected.size() > 1) s.rotationMode = s.dialAllMode = 1;
    s.reminderEnabled = 2;
    for (std::size_t i = 1; i <= 5; ++i) {
        s.reminderSelected[i] = i <= w.reminderTimes.size() ? 2 : 1;
        s.reminderMessages[i] = reminderDigits(static_cast<int>(i));
        // Must stay ahead of the next line, which would otherwise read past the end of a shorter
        // list of reminder times.
        if (i > w.reminderTimes.size()) continue;
        s.reminderTimes[i] = w.reminderTimes[i - 1];
        normalizeTime(s.reminderTimes[i]);
    }
    s.powerFailEnabled() = w.powerFailPage ? 2 : 1;
    s.reminderMessages[6] = powerFailDigits;
    s.cleanExitFlag = 1;  // the run before the world ended with F10
    return s;
}

// The bytes the modem hands over as caller ID. A call without any returns early with an empty
// text, before the shape is set; for the others the shape follows whether the ID comes ahead of
// the first ring, in step with the place scheduleCalls chooses.
std::string callerIdOf(const WorldCall& call) {
    CallerIdBlock block;
    switch (call.caller) {
    case CallerKind::number:
    case CallerKind::tollFree:
    case CallerKind::own: block = CallerIdBlock::of("", "", call.number); break;
    case CallerKind::withheld: block = CallerIdBlock::withheld("P"); break;
    case CallerKind::outOfArea: block = CallerIdBlock::withheld("O"); break;
    case CallerKind::none: return {};
    }
    block.voiceModemShape = call.idBeforeFirstRing;
    return block.text();
}

// Drops the first character of each word and reads the rest as the function key's number, so "F2
// F10" gives keys 2 and 10. A word without a number there makes stoi throw.
std::vector<KeyEvent> keysOf(const std::string& text) {
    std::vector<KeyEvent> keys;
    std::istringstream words(text);
    for (std::string word; words >> word;) keys.push_back(ScriptedKeys::functionKey(std::stoi(word.substr(1))));
    return keys;
}

// Holds one world from start to end. The callbacks it queues keep its address, and the plan is
// held by reference, so neither may move or go away while the world runs.
class Runner {
public:
    explicit Runner(const WorldPlan& plan) : plan_(plan), modem_(HayesTiming{}, plan.seed) {
        modem_.attachTo(sim_.serial);
        modem_.onDeviceLost = [this] { loseDeviceDuringDial(); };
        baseMs_ = sim_.clock.monotonicMs();
        // Moves the wall clock so that it shows the plan's start time at the world's moment 0;
        // skews are measured against this.
        sim_.clock.stepWall(plan.startWallMs - sim_.clock.wallMs());
    }

    WorldRecord run();

private:
    std::int64_t at(std::int64_t worldMs) const { return baseMs_ + worldMs; }
    // Two time scales are in use: now() counts from the world's start and goes into the record,
    // nowMs() is the simulated clock and goes to the modem, the keys and the waiter. Mixing them
    // shifts a moment by baseMs_.
    std::int64_t now() const { return sim_.clock.monotonicMs() - baseMs_; }
    std::int64_t nowMs() const { return sim_.clock.monotonicMs(); }
    void note(const std::string& text) { record_.happened.push_back({now(), text}); }
    void noteSkew() { record_.wallSkews.push_back({now(), sim_.clock.wallMs() - (plan_.startWallMs + now())}); }

    void writeFiles();
    void scheduleCalls();
    void schedule(const WorldEvent& e);
    void scheduleProbes();
    // Ends the program's run now (it is dropped with the files as they are);
    // the next one starts downMs later.
    void endRun(ProgramRun::End end, std::int64_t downMs, const std::string& what);
    void loseDevice(bool catchUp);
    void bringDeviceBack();
    void loseDeviceDuringDial();
    void silence(bool on);
    void fillDisk(bool full);
    void armPowerCutInWrite(const WorldEvent& e);
    std::optional<int> runProgram(ProgramRun& run);

    const WorldPlan& plan_;
    SimPlatform sim_;
    HayesModem modem_;
    WorldRecord record_;
    std::int64_t baseMs_ = 0;
    // Refers to record_ and baseMs_, and platform_ below refers to this member in turn, so the
    // order of these declarations matters.
    WatchedFiles files_{sim_.files, sim_.clock, baseMs_, record_.logWrites};
    RecordedEvents events_{sim_.clock, baseMs_, record_.events};
    Platform platform_{.display = sim_.display,
                       .keys = sim_.keys,
                       .serial = sim_.serial,
                       .clock = sim_.clock,
                       .files = files_,
                       .waiter = sim_.waiter,
                       .processes = sim_.processes,
                       .eventsFile = events_,
                       .systemLog = sim_.systemLog,
                       .serviceManager = sim_.serviceManager,
                       .heartbeat = sim_.heartbeat,
                       .requests = sim_.requests,
                       .commandLine = "FAST",
                       .directory = simDirectory};
    std::unique_ptr<Station> station_;

    // The run in progress and how it is to end.
    bool running_ = false;
    // Why the run ended. Empty while it goes on, and still empty after it when the world's end was
    // reached.
    std::optional<ProgramRun::End> ending_;
    std::int64_t downMs_ = 0;
    bool quitAsked_ = false;
    std::int64_t quitDownMs_ = 0;
    bool boot1970_ = false;
    // Faults of a kind that overlap end when the last of them does.
    int silentDepth_ = 0, lostDepth_ = 0, fullDepth_ = 0;
    std::int64_t fullSinceMs_ = 0;
    // Lengths of the losses queued for coming dials, in the order their outcomes were queued, so
    // that the front one belongs to the next such dial.
    std::deque<std::int64_t> lostDuringDialMs_;
};

// Written once, before the first run; later runs start on whatever the runs before them left.
void Runner::writeFiles() {
    const State s = configured(plan_.settings);
    sim_.files.put(settingsFileName, settingsFileText(s));
    sim_.files.put(numbersFileName, numbersFileText(s));
    sim_.files.put(remindersFileName, remindersFileText(s));
    if (plan_.settings.callersFile) sim_.files.put(callersFileName, callersFileText);
}

// The rings are handed to the modem up front for the whole world, whether or not the program will
// be running when they come.
void Runner::scheduleCalls() {
    for (const WorldCall& call : plan_.calls) {
        const auto where =
            call.idBeforeFirstRing ? HayesModem::CallerIdAt::first : HayesModem::CallerIdAt::afterFirstRing;
        modem_.ring(call.rings, at(call.firstRingMs), callerIdOf(call), where);
    }
}

// The first reason to end a run wins, and with no program running a kill or power cut does
// nothing. Otherwise it does not return: the throw unwinds the program from wherever it was
// waiting or writing, so the reason and the downtime are stored before it.
void Runner::endRun(ProgramRun::End end, std::int64_t downMs, const std::string& what) {
    if (!running_ || ending_) return;
    ending_ = end;
    downMs_ = downMs;
    note(what);
    throw SimulationEnd{};
}

// The modem is brought up to the present first, so that what was due before the loss is still
// handled with the device there. The depth counts overlapping losses, and the first one takes the
// device away.
void Runner::loseDevice(bool catchUp) {
    if (catchUp) modem_.catchUp(nowMs());
    if (lostDepth_++ == 0) sim_.serial.deviceLost = true;
}

void Runner::bringDeviceBack() {
    if (--lostDepth_ > 0) return;
    sim_.serial.deviceLost = false;
    // Plugged in again, the modem starts afresh.
    modem_.powerCycle(nowMs());
    note("the device is back");
}

// Called by the modem itself, in the middle of bringing itself up to date.
void Runner::loseDeviceDuringDial() {
    // No catching up here, as the modem is already in the middle of it and would be entered a
    // second time.
    loseDevice(false);
    const std::int64_t back = lostDuringDialMs_.empty() ? deviceBackMs : lostDuringDialMs_.front();
    if (!lostDuringDialMs_.empty()) lostDuringDialMs_.pop_front();
    note("the device lost during a dial");
    sim_.waiter.at(nowMs() + back, [this] { bringDeviceBack(); });
}

// Overlapping silences act as one: for 0 to 60 s and 30 to 90 s the depth goes 1, 2, 1, 0, and the
// modem answers again at 90 s. Catching up first keeps what was due earlier under the old state.
void Runner::silence(bool on) {
    modem_.catchUp(nowMs());
    if (on && silentDepth_++ == 0) modem_.goSilent(true);
    if (!on && --silentDepth_ == 0) {
        modem_.goSilent(false);
        note("the modem answers again");
    }
}

// The window is recorded when the last overlapping fault ends, from the moment the first began;
// one still open at the world's end is closed by run().
void Runner::fillDisk(bool full) {
    if (full && fullDepth_++ == 0) {
        sim_.files.failWrites = true;
        fullSinceMs_ = now();
    }
    if (!full && --fullDepth_ == 0) {
        sim_.files.failWrites = false;
        record_.diskFull.push_back({fullSinceMs_, now()});
        note("the disk has room again");
    }
}

// Arms the files to cut the power during the next write, which may belong to any file. The
// callback then ends the run from inside that write, leaving on disk what the fault's variant and
// count allow.
void Runner::armPowerCutInWrite(const WorldEvent& e) {
    if (!running_) return;
    MemoryFiles& files = sim_.files;
    files.cutNextWrite = true;
    files.newOnCut = e.variant == 2;
    files.appendBytesOnCut = static_cast<std::size_t>(e.count);
    const std::int64_t down = e.lengthMs;
    files.powerCut = [this, down] {
        endRun(ProgramRun::End::powerCut, down, "the power cut in the middle of a write");
    };
    // For a program that writes nothing in that time, the power goes anyway. A cleared flag means
    // that the cut has come already or that run() disarmed it because the run ended in another
    // way.
    sim_.waiter.at(nowMs() + longestWaitForWriteMs, [this, down] {
        if (!sim_.files.cutNextWrite) return;
        sim_.files.cutNextWrite = false;
        endRun(ProgramRun::End::powerCut, down, "the power cut (no write came)");
    });
}

// Turns a fault into callbacks at its moment, with a second one at its end where it has a length.
// They take a copy of the event and look at the state of the world when they fire, not now.
void Runner::schedule(const WorldEvent& e) {
    const std::int64_t t = at(e.atMs);
    SimWaiter& w = sim_.waiter;
    w.at(t, [this, e] { note(describeEvent(e).substr(describeEvent(e).find("  ") + 2)); });
    switch (e.kind) {
    case FaultKind::garbage:
        if (e.variant == 0)
            w.at(t, [this, e] { modem_.sendNoise(e.text, nowMs()); });
        else
            w.at(t, [this] { modem_.queueDialOutcome(DialOutcome::garbage()); });
        break;
    case FaultKind::silence:
        if (e.variant == 1) {
            w.at(t, [this] { modem_.queueDialOutcome(DialOutcome::silence()); });
            break;
        }
        w.at(t, [this] { silence(true); });
        w.at(t + e.lengthMs, [this] { silence(false); });
        break;
    case FaultKind::deviceLost:
        if (e.variant == 1) {
            w.at(t, [this, e] {
                // The length and the outcome are queued together to keep the two queues in step;
                // loseDeviceDuringDial takes the length when the modem reaches that dial.
                lostDuringDialMs_.push_back(e.lengthMs);
                modem_.queueDialOutcome(DialOutcome::lostDevice());
            });
            break;
        }
        w.at(t, [this] { loseDevice(true); });
        w.at(t + e.lengthMs, [this] { bringDeviceBack(); });
        break;
    case FaultKind::doubleReplies:
        w.at(t, [this, e] {
            modem_.catchUp(nowMs());
            modem_.repeatNextResults(e.count, e.stepMs);
        });
        break;
    case FaultKind::lateNoCarrier:
        w.at(t, [this, e] {
            modem_.catchUp(nowMs());
            modem_.lateNoCarrierAfterNextHangUp(e.stepMs);
        });
        break;
    case FaultKind::busyPager:
        w.at(t, [this, e] {
            // One outcome per dial: a count of 3 makes the next three dials that take from the
            // queue end with the result code in variant.
            for (int i = 0; i < e.count; ++i) modem_.queueDialOutcome(DialOutcome::result(e.variant));
        });
        break;
    case FaultKind::kill: w.at(t, [this, e] { endRun(ProgramRun::End::killed, e.lengthMs, "killed"); }); break;
    case FaultKind::powerCut:
        w.at(t, [this, e] {
            // Must come before endRun, which throws when a program is running. run() uses the flag
            // at the next start.
            boot1970_ = e.boot1970 && running_;
            if (e.variant == 0)
                endRun(ProgramRun::End::powerCut, e.lengthMs, "the power cut");
            else
                armPowerCutInWrite(e);
        });
        break;
    case FaultKind::quit:
        w.at(t, [this, e] {
            if (!running_) return;
            // F10 is a request, and the program ends in its own time. The downtime is put aside
            // until run() sees the exit, and the flag tells that exit from one nobody asked for.
            quitAsked_ = true;
            quitDownMs_ = e.lengthMs;
            sim_.keys.at(nowMs(), ScriptedKeys::functionKey(10));
        });
        break;
    case FaultKind::diskFull:
        w.at(t, [this] { fillDisk(true); });
        w.at(t + e.lengthMs, [this] { fillDisk(false); });
        break;
    case FaultKind::clockStep:
        w.at(t, [this, e] {
            // Variant 1 puts the clock right: one that is an hour ahead is stepped back an hour,
            // leaving a skew of 0. Other steps add to the skew already there.
            const std::int64_t skew = sim_.clock.wallMs() - (plan_.startWallMs + now());
            sim_.clock.stepWall(e.variant == 1 ? -skew : e.stepMs);
            noteSkew();
        });
        break;
    case FaultKind::stall:
        w.at(t, [this, e] {
            // Moves time on from inside a callback, so the program does not get control back until
            // the stall is over.
            if (running_) sim_.waiter.advanceTo(nowMs() + e.lengthMs);
        });
        break;
    case FaultKind::menuLeftOpen:
        w.at(t, [this, e] {
            if (!running_) return;
            std::int64_t keyAt = nowMs();
            // The keys come one second apart, the first a second after the fault, and nothing here
            // closes the menu again.
            for (const KeyEvent& key : keysOf(e.text)) sim_.keys.at(keyAt += secondMs, key);
        });
        break;
    }
}

// Samples sizes that should stay bounded. A world of 48 hours has 7 probes, from hour 6 to hour
// 42; one that falls in a downtime is skipped, as station_ then still holds the run that ended.
void Runner::scheduleProbes() {
    for (std::int64_t t = 6 * hourMs; t < plan_.lengthMs(); t += 6 * hourMs) {
        sim_.waiter.at(at(t), [this] {
            if (!running_) return;
            const State& s = station_->program.s;
            record_.mostStatusBytes = std::max(record_.mostStatusBytes, s.statusLine.size());
            record_.mostWaitingLogRecords =
                std::max(record_.mostWaitingLogRecords, station_->line.log.backlog.writes.size());
            record_.mostPendingBytes = std::max(record_.mostPendingBytes, s.pendingFileText.size());
            record_.mostPagesFromLastRun = std::max(record_.mostPagesFromLastRun, s.pagesFromLastRun.size());
        });
    }
}

// Gives the exit status when the program returned one. An error that escapes it becomes a failed
// run with its text, to be started again after the service's delay, so one crash does not end the
// world.
std::optional<int> Runner::runProgram(ProgramRun& run) {
    try {
        return sim_.run(*station_, at(plan_.lengthMs()));
    } catch (const SimulationStalled& e) {
        run.why = std::string("the simulation stalled: ") + e.what();
    } catch (const std::exception& e) {
        run.why = std::string("the program stopped with an error: ") + e.what();
    }
    ending_ = ProgramRun::End::failed;
    downMs_ = serviceRestartMs;
    return std::nullopt;
}

// Goes through the runs until the world's end, then turns the modem's own records into the world's
// time. It can be called once, as it gives its record away.
WorldRecord Runner::run() {
    writeFiles();
    scheduleCalls();
    for (const WorldEvent& e : plan_.events) schedule(e);
    scheduleProbes();
    noteSkew();
    const std::int64_t endMs = at(plan_.lengthMs());
    for (;;) {
        // The new Station is built before the assignment drops the old one, so the old one's
        // destructor runs here, after the downtime. The options have to be set before the run
        // starts.
        station_ = std::make_unique<Station>(platform_);
        station_->program.options.eventsFile = eventsFileName;
        station_->program.options.pageCallerId = true;
        if (plan_.settings.callersFile) station_->program.options.callersFile = callersFileName;
        ProgramRun run;
        run.startMs = now();
        running_ = true;
        ending_.reset();
        quitAsked_ = false;
        const std::optional<int> status = runProgram(run);
        running_ = false;
        // The program returned by itself. After F10 a status of 0 or 1 is a proper quit and a
        // higher one a failure, with the fault's downtime in both cases; without F10 any exit is a
        // failure.
        if (status && !ending_) {
            ending_ = quitAsked_ && *status <= 1 ? ProgramRun::End::quit : ProgramRun::End::failed;
            downMs_ = quitAsked_ ? quitDownMs_ : serviceRestartMs;
            if (!quitAsked_) run.why = "the program ended by itself, exit status " + std::to_string(*status);
        }
        run.end = ending_.value_or(ProgramRun::End::worldEnd);
        run.endMs = now();
        run.logBytesAtEnd = sim_.files.content(logFileName).value_or("").size();
        record_.runs.push_back(run);
        if (run.end == ProgramRun::End::worldEnd) break;
        // A cut still armed would otherwise strike the first write of the next run.
        sim_.files.cutNextWrite = false;
        sim_.serial.close();
        // The modem loses its power along with the machine; after a kill or F10 it keeps the state
        // it was in.
        if (run.end == ProgramRun::End::powerCut) modem_.powerCycle(nowMs());
        const std::int64_t restartMs = nowMs() + downMs_;
        if (restartMs >= endMs) {
            // No time is left for another run, but the clock still goes to the end so that what is
            // queued until then takes place.
            sim_.waiter.advanceTo(endMs);
            break;
        }
        sim_.waiter.advanceTo(restartMs);
        // The machine itself started again; a kill or F10 leaves it running.
        if (run.end == ProgramRun::End::powerCut) sim_.clock.reboot();
        if (std::exchange(boot1970_, false)) {
            // No clock of its own: the machine starts at the epoch.
            sim_.clock.stepWall(5 * secondMs - sim_.clock.wallMs());
            // The wall clock now stands 5 seconds past the epoch, which makes the skew a large
            // negative one until a later step of variant 1 takes it away.
            noteSkew();
        }
        note("the program starts");
    }
    for (DialRecord d : modem_.dialRecords()) {
        d.ms -= baseMs_;
        // A negative time is kept as it is, so it cannot be taken for a moment of the world.
        if (d.deliveredMs >= 0) d.deliveredMs -= baseMs_;
        if (d.endedMs >= 0) d.endedMs -= baseMs_;
        record_.dials.push_back(std::move(d));
    }
    for (std::int64_t ms : modem_.ringsHandedOver()) record_.ringsHandedOver.push_back(ms - baseMs_);
    for (std::int64_t ms : modem_.callerIdsHandedOver()) record_.callerIdsHandedOver.push_back(ms - baseMs_);
    if (fullDepth_ > 0) record_.diskFull.push_back({fullSinceMs_, plan_.lengthMs()});
    record_.log = sim_.files.content(logFileName).value_or("");
    // A member is not moved from by a plain return, so the move is spelled out to avoid copying
    // the whole record.
    return std::move(record_);
}

}  // namespace

// The temporary Runner lives until run() has returned, and the record is handed back by value, so
// nothing in it depends on the Runner afterwards.
WorldRecord runWorld(const WorldPlan& plan) { return Runner(plan).run(); }

}  // namespace telomira::world
