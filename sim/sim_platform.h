// The simulated platform: a virtual clock that jumps straight to the next
// deadline or scripted event when the program waits, a scripted keyboard,
// in-memory files with fault injection, a display that only counts, and a
// serial device whose far end is a SerialPeer (the Hayes modem emulator).
// The outlets of the events are simulated too (sim/sim_outlets.h).
// A simulated day runs in well under a second, and a program that waits
// without ever letting time pass (a spin) is caught as an error.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/platform.h"
#include "sim/sim_outlets.h"

namespace telomira {

class Station;

// Thrown through the program when the simulated time reaches its end.
struct SimulationEnd {};
// The program waited for ever with nothing scheduled, or spun.
struct SimulationStalled : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class SimClock : public Clock {
public:
    std::int64_t monotonicMs() const override { return nowMs_; }
    LocalTime localTime() const override;
    // The wall clock shows this local time now.
    void setLocalTime(int year, int month, int day, int hour, int minute, int second = 0);
    void advanceTo(std::int64_t ms) {
        if (ms > nowMs_) nowMs_ = ms;
    }
    // The wall clock steps (NTP, a clock set by hand); the monotonic clock
    // goes on as it was.
    void stepWall(std::int64_t deltaMs) { wallOffsetMs_ += deltaMs; }
    // The wall clock now, in milliseconds since 1970 as shown in local time.
    std::int64_t wallMs() const { return nowMs_ + wallOffsetMs_; }
    // The machine starts again (after a power cut): a boot of its own, its
    // boot clock from 0.
    void reboot() {
        ++boots_;
        bootStartMs_ = nowMs_;
    }
    BootClock bootClock() const override { return {"sim-boot-" + std::to_string(boots_), nowMs_ - bootStartMs_}; }

private:
    std::int64_t nowMs_ = 1'000'000;
    std::int64_t wallOffsetMs_ = 0;  // wall epoch ms = nowMs_ + wallOffsetMs_
    int boots_ = 1;
    std::int64_t bootStartMs_ = 0;
};

// Keys at virtual times; helpers give the key texts of the PC keyboard.
class ScriptedKeys : public KeySource {
public:
    explicit ScriptedKeys(const SimClock& clock) : clock_(clock) {}
    std::optional<KeyEvent> readKey() override;
    // Queues a key at an absolute virtual time (keys keep their order).
    void at(std::int64_t ms, const KeyEvent& key);
    // Queues keys one after another, `gapMs` apart, after the last queued.
    void type(const std::string& text, std::int64_t gapMs = 50);
    void press(const KeyEvent& key, std::int64_t gapMs = 50);
    std::int64_t nextKeyMs() const;
    bool empty() const { return queue_.empty(); }

    static KeyEvent functionKey(int n);  // F1-F10
    static KeyEvent up();
    static KeyEvent down();
    static KeyEvent left();
    static KeyEvent right();
    static KeyEvent enter() { return KeyEvent{"\r"}; }
    static KeyEvent escape() { return KeyEvent{"\x1b"}; }
    static KeyEvent tab() { return KeyEvent{"\t"}; }
    static KeyEvent backspace() { return KeyEvent{"\b"}; }

private:
    const SimClock& clock_;
    std::deque<std::pair<std::int64_t, KeyEvent>> queue_;
};

// Files as the real ones behave: several spellings of a name may exist side
// by side; a name finds its exact spelling, otherwise the first spelling in
// byte order that matches it without regard to case.
class MemoryFiles : public Files {
public:
    std::optional<std::string> readFile(const std::string& name, std::size_t maxBytes) override;
    std::string readFileEnd(const std::string& name, std::size_t maxBytes) override;
    // The count of writes to any file when this one was last written.
    std::optional<FileStamp> modifiedStamp(const std::string& name) override;
    void replaceFile(const std::string& name, std::string_view content) override;
    // A file that is there is written in place: on a full disk too
    // (failWrites), as the real one does in the blocks the file has.
    void writeOwnView(const std::string& name, std::string_view content) override;
    void appendFile(const std::string& name, std::string_view content) override;
    void lockDirectory() override;

    // Test access: the content of the file the name finds.
    std::optional<std::string> content(const std::string& name) const;
    // Writes the file the name finds, or a new one under this spelling.
    void put(const std::string& name, const std::string& content);
    // Writes a file under exactly this spelling, beside any other spelling.
    void putSpelling(const std::string& name, const std::string& content);
    void remove(const std::string& name);
    bool exists(const std::string& name) const { return content(name).has_value(); }
    // The spelling of the file the name finds.
    std::optional<std::string> storedName(const std::string& name) const;
    // Fault injection: every write fails (a full or read-only disk).
    bool failWrites = false;
    // Fault injection: the file the name finds exists but every read of it
    // fails with this error (EACCES, EIO).
    void failReadsOf(const std::string& name, int errorNumber);
    // Fault injection: the power fails in the middle of the next write. The
    // disk keeps what it had got by then: a replaced file its old content
    // or, with newOnCut, the new one; an append at most appendBytesOnCut of
    // its bytes. Then powerCut runs, which ends the run (it throws).
    bool cutNextWrite = false;
    bool newOnCut = false;
    std::size_t appendBytesOnCut = 0;
    std::function<void()> powerCut;
    // Fault injection: another program holds the lock of the directory.
    bool lockedByAnother = false;
    bool locked = false;
    int replaceCount = 0;    // replaceFile (and replaceOwnFile) alone
    int viewWriteCount = 0;  // writeOwnView
    int readCount = 0;

private:
    const std::string* find(const std::string& name) const;
    std::string& writable(const std::string& name);
    void checkReadable(const std::string& spelling) const;
    // A write the power cut: what reached the disk, then the cut.
    [[noreturn]] void cutWrite(std::string& file, std::string_view content, bool append);

    std::map<std::string, std::string> files_;    // by spelling, in byte order
    std::map<std::string, int> readErrors_;       // by spelling
    std::map<std::string, std::int64_t> stamps_;  // by spelling
    std::int64_t writes_ = 0;
};

class SimDisplay : public Display {
public:
    void setColourText80() override;
    void present(const Screen& screen) override;
    void showPlainMessage(const std::vector<std::string>& lines) override { plainMessage = lines; }
    void finish(bool keepScreen) override {
        finished = true;
        keptScreen = keepScreen;
    }

    bool canShowColour = true;
    int presents = 0;
    unsigned beepsSounded = 0;
    bool finished = false;
    bool keptScreen = false;
    std::vector<std::string> plainMessage;
};

// The far end of the simulated serial line.
class SerialPeer {
public:
    virtual ~SerialPeer() = default;
    virtual void connected(std::int64_t nowMs) = 0;
    // Bytes the program wrote.
    virtual void fromProgram(std::string_view bytes, std::int64_t nowMs) = 0;
    // Bytes for the program that are due by nowMs (taken away).
    virtual std::string toProgram(std::int64_t nowMs) = 0;
    // When the next byte for the program is due; noDeadline when none.
    virtual std::int64_t nextOutputMs() const = 0;
    // The modem-control lines, on a port that has them: the carrier the
    // peer reports, and DTR as the program sets it.
    virtual bool carrier(std::int64_t /*nowMs*/) { return false; }
    virtual void dataTerminalReady(bool /*on*/, std::int64_t /*nowMs*/) {}
};

class SimSerial : public SerialDevice {
public:
    explicit SimSerial(const SimClock& clock) : clock_(clock) {}
    void open(const std::string& deviceString) override;
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }
    void write(std::string_view bytes) override;
    std::size_t read(char* buffer, std::size_t max) override;
    std::string path() const override { return devicePath; }
    bool awaitingDevice() const override { return awaiting_; }
    std::optional<bool> carrierDetected() override;
    bool setDataTerminalReady(bool on) override;

    void attach(SerialPeer* peer) { peer_ = peer; }
    std::int64_t nextEventMs() const;

    // Fault injection: the device does not exist / is lost (I/O errors) /
    // its path leads to another device. Like the real port, an open that
    // fails after one succeeded is a wait for the device opened then.
    bool deviceMissing = false;
    bool deviceLost = false;
    bool otherDevice = false;
    // A serial port with modem-control lines (DCD, DTR); without them the
    // port is like a pseudo-terminal, which has none.
    bool modemLines = false;
    std::string devicePath = "/dev/ttyS1";
    std::vector<std::string> openedWith;  // every device string opened

private:
    [[noreturn]] void refuse(const std::string& reason, int errorNumber);
    // A lost device's failure, in the words of the real port.
    std::string lostText() const;

    const SimClock& clock_;
    SerialPeer* peer_ = nullptr;
    bool open_ = false;
    bool openedOnce_ = false;
    bool awaiting_ = false;
    std::string pending_;
};

class SimWaiter : public Waiter {
public:
    SimWaiter(SimClock& clock, const ScriptedKeys& keys, const SimSerial& serial)
        : clock_(clock), keys_(keys), serial_(serial) {}
    void waitForInput(std::int64_t deadlineMs, KeyWatch keys) override;
    int stopSignal() const override { return stop; }
    bool takeRereadRequest() override { return std::exchange(rereadRequested, false); }
    // Runs the action when the virtual clock reaches the time (to look at
    // the program mid-run or to inject a fault); actions run in time order.
    void at(std::int64_t ms, std::function<void()> action);
    // Lets virtual time pass without the program: the actions due run in
    // time order, the clock at each one's time, and the clock ends at ms.
    // Between two runs of a program (it is not running), or from an action
    // (the program is stopped meanwhile: it does not run, while the modem
    // goes on sending).
    void advanceTo(std::int64_t ms);

    std::int64_t endMs = noDeadline;
    int stop = 0;                  // the signal that asks the program to end
    bool rereadRequested = false;  // as by SIGUSR1
    std::uint64_t waits = 0;

private:
    SimClock& clock_;
    const ScriptedKeys& keys_;
    const SimSerial& serial_;
    int spins_ = 0;
    std::multimap<std::int64_t, std::function<void()>> actions_;
};

// Where the simulated program says it runs.
inline constexpr const char* simDirectory = "/sim";

class SimPlatform {
public:
    explicit SimPlatform(std::string commandLine = "FAST");

    // Runs the program until it ends or the virtual clock reaches endMs;
    // returns the exit status, or nothing when the time ran out.
    std::optional<int> run(Station& station, std::int64_t endMs);
    std::optional<int> runFor(Station& station, std::int64_t durationMs) {
        return run(station, clock.monotonicMs() + durationMs);
    }

    SimClock clock;
    ScriptedKeys keys{clock};
    MemoryFiles files;
    SimDisplay display;
    SimSerial serial{clock};
    SimWaiter waiter{clock, keys, serial};
    SimProcesses processes{clock};
    SimEventsFile eventsFile;
    SimSystemLog systemLog;
    SimServiceManager serviceManager{clock};
    SimHeartbeat heartbeat{clock};
    SimRequests requests;
    Platform platform;
};

}  // namespace telomira
