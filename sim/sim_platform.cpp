/*
 * Runs the program against a simulated clock, keyboard, file store, display and serial line, where
 * time passes because the waiter moves the clock. SimPlatform hands these parts to the program and
 * run() starts it. When the program waits, waitForInput() finds the earliest of its deadline, the
 * next serial event, a watched key and a scheduled action, jumps the clock there and runs the
 * actions due. Keys and the serial peer follow that shared clock, while file stamps come from a
 * write counter. A run ends with the program's status, or at endMs through SimulationEnd.
 */
#include "sim/sim_platform.h"

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "app/run.h"
#include "app/station.h"
#include "core/program.h"
#include "platform/device_string.h"
#include "platform/platform_error.h"
#include "platform/screen.h"

namespace telomira {
namespace {

constexpr std::int64_t msPerDay = 86'400'000;

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
std::int64_t daysFromCivil(int y, int m, int d) {
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before. 1970-01-01 thus becomes year 1969, day 306 of it, and comes out as 584388 +
    // 135080 - 719468 = 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse of daysFromCivil(), by the same March-based years and 400-year eras of 146097 days.
// Day 0 gives era 4, year 369 of it and day 306, which is 1970-01-01.
void civilFromDays(std::int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

std::string lower(std::string text) {
    // Taken as unsigned char because std::tolower is undefined for negative values, which bytes
    // above 127 would be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// An extended key is two characters, a zero and then the scan code; F1 is 0 and 59.
KeyEvent extended(int scan) { return KeyEvent{std::string{'\0', static_cast<char>(scan)}, 0}; }

}  // namespace

LocalTime SimClock::localTime() const {
    std::int64_t wall = nowMs_ + wallOffsetMs_;
    // Rounds down for times before 1970, so inDay stays in 0 to 86399999: a wall time of -1 ms is
    // day -1 at 23:59:59.999, not day 0.
    std::int64_t days = wall >= 0 ? wall / msPerDay : (wall - msPerDay + 1) / msPerDay;
    std::int64_t inDay = wall - days * msPerDay;
    LocalTime t;
    civilFromDays(days, t.year, t.month, t.day);
    t.hour = static_cast<int>(inDay / 3'600'000);
    t.minute = static_cast<int>(inDay / 60'000 % 60);
    t.second = static_cast<int>(inDay / 1000 % 60);
    t.millisecond = static_cast<int>(inDay % 1000);
    return t;
}

void SimClock::setLocalTime(int year, int month, int day, int hour, int minute, int second) {
    std::int64_t wall =
        daysFromCivil(year, month, day) * msPerDay + hour * 3'600'000LL + minute * 60'000LL + second * 1000LL;
    // Just the offset changes; the monotonic clock, and with it all deadlines, stays where it is.
    wallOffsetMs_ = wall - nowMs_;
}

std::optional<KeyEvent> ScriptedKeys::readKey() {
    if (queue_.empty() || queue_.front().first > clock_.monotonicMs()) return std::nullopt;
    KeyEvent key = queue_.front().second;
    queue_.pop_front();
    return key;
}

void ScriptedKeys::at(std::int64_t ms, const KeyEvent& key) {
    // The queue stays sorted by time, and upper_bound puts a key behind those of the same
    // millisecond, so they are read in the order they were added.
    auto pos = std::upper_bound(queue_.begin(), queue_.end(), ms,
                                [](std::int64_t t, const auto& entry) { return t < entry.first; });
    queue_.insert(pos, {ms, key});
}

void ScriptedKeys::press(const KeyEvent& key, std::int64_t gapMs) {
    // The gap counts from the last queued key, or from now if that is later or the queue is empty.
    // At 1000 with a last key at 1500, a gap of 50 gives 1550, which is how type() spaces its
    // characters.
    std::int64_t last = queue_.empty() ? clock_.monotonicMs() : queue_.back().first;
    at(std::max(last, clock_.monotonicMs()) + gapMs, key);
}

void ScriptedKeys::type(const std::string& text, std::int64_t gapMs) {
    for (char c : text) press(KeyEvent{std::string(1, c)}, gapMs);
}

std::int64_t ScriptedKeys::nextKeyMs() const { return queue_.empty() ? noDeadline : queue_.front().first; }

KeyEvent ScriptedKeys::functionKey(int n) { return extended(58 + n); }
KeyEvent ScriptedKeys::up() { return extended(72); }
KeyEvent ScriptedKeys::down() { return extended(80); }
KeyEvent ScriptedKeys::left() { return extended(75); }
KeyEvent ScriptedKeys::right() { return extended(77); }

const std::string* MemoryFiles::find(const std::string& name) const {
    // An exact spelling wins; otherwise the first stored name that differs just in case is taken.
    // The pointer is to the map's own key, so it holds until that file is erased.
    if (auto exact = files_.find(name); exact != files_.end()) return &exact->first;
    const std::string wanted = lower(name);
    for (const auto& [spelling, content] : files_) {
        if (lower(spelling) == wanted) return &spelling;
    }
    return nullptr;
}

// Gives the content to write to, creating an empty file if there is none, and keeps the spelling
// already stored. The stamp moves here, before the caller changes a byte.
std::string& MemoryFiles::writable(const std::string& name) {
    if (failWrites) throw PlatformError("cannot write " + name + ": No space left on device", ENOSPC);
    const std::string* spelling = find(name);
    const std::string& written = spelling ? *spelling : name;
    stamps_[written] = ++writes_;
    return files_[written];
}

void MemoryFiles::checkReadable(const std::string& spelling) const {
    if (auto error = readErrors_.find(spelling); error != readErrors_.end())
        throw PlatformError("cannot read " + spelling, error->second);
}

std::optional<std::string> MemoryFiles::readFile(const std::string& name, std::size_t maxBytes) {
    ++readCount;
    const std::string* spelling = find(name);
    if (spelling == nullptr) return std::nullopt;
    checkReadable(*spelling);
    return files_.at(*spelling).substr(0, maxBytes);
}

std::string MemoryFiles::readFileEnd(const std::string& name, std::size_t maxBytes) {
    ++readCount;
    const std::string* spelling = find(name);
    // Unlike readFile(), a file set to fail reads as empty here instead of throwing.
    if (spelling == nullptr || readErrors_.contains(*spelling)) return {};
    const std::string& all = files_.at(*spelling);
    // Ten bytes with maxBytes 4 are read from offset 6; a shorter file is returned whole.
    return all.substr(all.size() > maxBytes ? all.size() - maxBytes : 0);
}

// Leaves the file as a power cut would: an append keeps its first appendBytesOnCut bytes, a
// replacement has either the old content or, with newOnCut, all of the new.
void MemoryFiles::cutWrite(std::string& file, std::string_view content, bool append) {
    // Cleared first, so that writes after the cut go through normally.
    cutNextWrite = false;
    if (append)
        file.append(content.substr(0, std::min(appendBytesOnCut, content.size())));
    else if (newOnCut)
        file = std::string(content);
    // powerCut() has to leave by throwing; if it returned, the caller would go on to complete the
    // write.
    powerCut();
    throw std::logic_error("the power cut of a write must end the run");
}

void MemoryFiles::replaceFile(const std::string& name, std::string_view content) {
    std::string& file = writable(name);
    if (cutNextWrite && powerCut) cutWrite(file, content, false);
    file = std::string(content);
    ++replaceCount;
}

void MemoryFiles::writeOwnView(const std::string& name, std::string_view content) {
    // Writing over an existing file ignores failWrites, while creating one goes through writable()
    // and can fail. Neither way uses up cutNextWrite.
    if (const std::string* spelling = find(name)) {
        stamps_[*spelling] = ++writes_;
        files_[*spelling] = std::string(content);
    } else {
        writable(name) = std::string(content);
    }
    ++viewWriteCount;
}

void MemoryFiles::appendFile(const std::string& name, std::string_view content) {
    std::string& file = writable(name);
    if (cutNextWrite && powerCut) cutWrite(file, content, true);
    file.append(content);
}

void MemoryFiles::lockDirectory() {
    if (lockedByAnother) throw DirectoryInUse("another Telomira is running in the simulated directory", EWOULDBLOCK);
    locked = true;
}

std::optional<std::string> MemoryFiles::content(const std::string& name) const {
    const std::string* spelling = find(name);
    if (spelling == nullptr) return std::nullopt;
    return files_.at(*spelling);
}

void MemoryFiles::put(const std::string& name, const std::string& content) {
    const std::string* spelling = find(name);
    putSpelling(spelling ? *spelling : name, content);
}

void MemoryFiles::putSpelling(const std::string& name, const std::string& content) {
    // Takes the name as spelled, so two files differing just in case can exist side by side.
    files_[name] = content;
    stamps_[name] = ++writes_;
}

std::optional<FileStamp> MemoryFiles::modifiedStamp(const std::string& name) {
    const std::string* spelling = find(name);
    if (spelling == nullptr) return std::nullopt;
    // The write counter takes the place of a time, so two writes in the same simulated millisecond
    // still give different stamps.
    return FileStamp{stamps_[*spelling], 0, static_cast<std::int64_t>(files_[*spelling].size())};
}

void MemoryFiles::remove(const std::string& name) {
    if (const std::string* spelling = find(name)) {
        readErrors_.erase(*spelling);
        files_.erase(*spelling);
    }
}

std::optional<std::string> MemoryFiles::storedName(const std::string& name) const {
    const std::string* spelling = find(name);
    if (spelling == nullptr) return std::nullopt;
    return *spelling;
}

void MemoryFiles::failReadsOf(const std::string& name, int errorNumber) {
    const std::string* spelling = find(name);
    // Kept under the stored spelling, since checkReadable() looks up exactly that. For a file not
    // there yet, the error applies once it is stored under the name given here.
    readErrors_[spelling ? *spelling : name] = errorNumber;
}

void SimDisplay::setColourText80() {
    if (!canShowColour) throw PlatformError("the display cannot show 80x25 colour text");
}

void SimDisplay::present(const Screen& screen) {
    ++presents;
    beepsSounded = screen.beepCount();
}

void SimSerial::refuse(const std::string& reason, int errorNumber) {
    // After one successful opening, a refusal counts as waiting for the modem to come back and is
    // worded so; before that it is a plain failure to open.
    awaiting_ = openedOnce_;
    const std::string device = openedOnce_ ? "waiting for the modem on " + devicePath : "serial device " + devicePath;
    throw PlatformError(device + ": " + reason, errorNumber);
}

void SimSerial::open(const std::string& deviceString) {
    awaiting_ = false;
    parseDeviceString(deviceString);
    if (deviceMissing || deviceLost) refuse("No such file or directory", ENOENT);
    if (otherDevice) refuse("another device is there", ENODEV);
    openedOnce_ = true;
    openedWith.push_back(deviceString);
    // Bytes left from an earlier opening must not be read in this one.
    pending_.clear();
    open_ = true;
    if (peer_) peer_->connected(clock_.monotonicMs());
}

std::string SimSerial::lostText() const { return "serial device " + devicePath + " was lost: Input/output error"; }

void SimSerial::write(std::string_view bytes) {
    if (!open_) throw PlatformError("serial device not open", EBADF);
    if (deviceLost) throw PlatformError(lostText(), EIO);
    if (peer_) peer_->fromProgram(bytes, clock_.monotonicMs());
}

std::size_t SimSerial::read(char* buffer, std::size_t max) {
    if (!open_) throw PlatformError("serial device not open", EBADF);
    if (deviceLost) throw PlatformError(lostText(), EIO);
    // Peer output is gathered first and handed out up to max; the rest stays in pending_, for
    // which nextEventMs() reports the present time so that the program does not sleep on it.
    if (peer_) pending_ += peer_->toProgram(clock_.monotonicMs());
    std::size_t n = std::min(max, pending_.size());
    std::copy_n(pending_.begin(), n, buffer);
    pending_.erase(0, n);
    return n;
}

std::optional<bool> SimSerial::carrierDetected() {
    if (!open_ || deviceLost || !modemLines) return std::nullopt;
    // Without a peer the lines are there but carrier is off, which is false and not the empty
    // result for unknown lines.
    return peer_ && peer_->carrier(clock_.monotonicMs());
}

bool SimSerial::setDataTerminalReady(bool on) {
    if (!open_ || deviceLost || !modemLines) return false;
    if (peer_) peer_->dataTerminalReady(on, clock_.monotonicMs());
    return true;
}

std::int64_t SimSerial::nextEventMs() const {
    if (!open_) return noDeadline;
    if (deviceLost) return clock_.monotonicMs();  // the failure is seen at once
    if (!pending_.empty()) return clock_.monotonicMs();
    return peer_ ? peer_->nextOutputMs() : noDeadline;
}

void SimWaiter::at(std::int64_t ms, std::function<void()> action) { actions_.emplace(ms, std::move(action)); }

void SimWaiter::advanceTo(std::int64_t ms) {
    // Steps the clock to each action's own time, so an action sees the time it was set for. One
    // that it schedules at or before ms still runs in this call.
    while (!actions_.empty() && actions_.begin()->first <= ms) {
        clock_.advanceTo(actions_.begin()->first);
        auto action = std::move(actions_.begin()->second);
        // Erased before it runs, as the action may itself add to the list.
        actions_.erase(actions_.begin());
        action();
    }
    clock_.advanceTo(ms);
}

void SimWaiter::waitForInput(std::int64_t deadlineMs, KeyWatch keys) {
    ++waits;
    const std::int64_t now = clock_.monotonicMs();
    std::int64_t next = std::min(deadlineMs, serial_.nextEventMs());
    if (keys == KeyWatch::watch) next = std::min(next, keys_.nextKeyMs());
    if (!actions_.empty()) next = std::min(next, actions_.begin()->first);
    // Checked before the stall below, so a run with an endMs short of noDeadline ends normally
    // even if nothing is scheduled. An event exactly at endMs is still handled.
    if (next > endMs) {
        clock_.advanceTo(endMs);
        throw SimulationEnd{};
    }
    if (next == noDeadline) throw SimulationStalled("the program waits for ever with nothing scheduled");
    if (next <= now) {
        // Woken with nothing new: a program that keeps doing this spins.
        if (++spins_ > 100'000) throw SimulationStalled("the program spins without letting time pass");
    } else {
        spins_ = 0;
        clock_.advanceTo(next);
    }
    // Runs after the clock has moved, and also on a wait that moved nothing, so actions already
    // due are not held up.
    while (!actions_.empty() && actions_.begin()->first <= clock_.monotonicMs()) {
        auto action = std::move(actions_.begin()->second);
        actions_.erase(actions_.begin());
        action();
    }
}

SimPlatform::SimPlatform(std::string commandLine)
    : platform{.display = display,
               .keys = keys,
               .serial = serial,
               .clock = clock,
               .files = files,
               .waiter = waiter,
               .processes = processes,
               .eventsFile = eventsFile,
               .systemLog = systemLog,
               .serviceManager = serviceManager,
               .heartbeat = heartbeat,
               .requests = requests,
               .commandLine = std::move(commandLine),
               .directory = simDirectory} {
    // A fixed starting time makes dates and times in the output the same on each run.
    clock.setLocalTime(2026, 12, 20, 14, 0, 0);
}

std::optional<int> SimPlatform::run(Station& station, std::int64_t endMs) {
    waiter.endMs = endMs;
    try {
        return runProgram(station).status;
    } catch (const SimulationEnd&) {
        // No status means that endMs cut the run short; other exceptions go on to the caller.
        return std::nullopt;
    }
}

}  // namespace telomira
