// The services the program needs from the machine it runs on, as small
// interfaces. The real implementations (platform/linux) use the Linux terminal,
// a serial device, the clocks and the file system; the simulated ones in
// sim/ drive the same program in virtual time for tests and benchmarks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace telomira {

class Screen;

// A wait without a deadline.
constexpr std::int64_t noDeadline = INT64_MAX;

// Renders the virtual screen on the user's display.
class Display {
public:
    virtual ~Display() = default;
    // Selects 80x25 colour text; throws PlatformError when the display
    // cannot show it (too small, no colours).
    virtual void setColourText80() = 0;
    // Brings the display up to date with the screen: changed cells, the
    // cursor and any beeps.
    virtual void present(const Screen& screen) = 0;
    // Shows plain lines on a display that cannot do colour text.
    virtual void showPlainMessage(const std::vector<std::string>& lines) = 0;
    // Ends the use of the display. With keepScreen the last picture stays
    // visible and the cursor is left below it.
    virtual void finish(bool keepScreen) = 0;
};

// A keystroke as the program sees it: one character for an ordinary key,
// or character 0 followed by the PC scan code for an extended key.
// shiftState is the keyboard flag byte that the key traps match on.
struct KeyEvent {
    std::string text;
    std::uint8_t shiftState = 0;
};

class KeySource {
public:
    virtual ~KeySource() = default;
    // The next keystroke, or nothing when none is waiting; never blocks.
    virtual std::optional<KeyEvent> readKey() = 0;
};

// The raw serial device. Bytes only; items are framed by SerialChannel.
class SerialDevice {
public:
    virtual ~SerialDevice() = default;
    // Opens the port named and configured by a device string such as
    // "COM2:1200,N,8,1"; throws PlatformError on any failure.
    virtual void open(const std::string& deviceString) = 0;
    // Closes the port; harmless when closed.
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Sends the bytes; throws PlatformError when the device fails.
    virtual void write(std::string_view bytes) = 0;
    // Reads up to max bytes that are waiting, 0 when none; never blocks.
    // Throws PlatformError when the device is lost (I/O error, hang-up).
    virtual std::size_t read(char* buffer, std::size_t max) = 0;
    // The device the last open named (a path), for messages.
    virtual std::string path() const = 0;
    // True when the last open failed because the device opened before on
    // this path is away or the path now leads to another device: nothing
    // was sent to it, and the failure's text says what the port waits for.
    virtual bool awaitingDevice() const = 0;
    // The modem-control lines, on a port that has them. A pseudo-terminal
    // has none: the carrier is unknown and DTR cannot be dropped.
    // Whether the modem holds a carrier (DCD); nothing when the port has no
    // such line or is closed. Never throws.
    virtual std::optional<bool> carrierDetected() { return std::nullopt; }
    // Drops (false) or raises (true) DTR; false when the port has no such
    // line or is closed. Never throws.
    virtual bool setDataTerminalReady(bool /*on*/) { return false; }
};

// A wall-clock reading in local time.
struct LocalTime {
    int year = 2000, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
    // Local time minus universal time, for the time stamps of the events.
    int utcOffsetSeconds = 0;
};

// The machine's own clock since it started, and which start that is: it
// runs on through a suspend and is never set, so across a restart of the
// program (not of the machine) it tells how much time passed, whatever the
// wall clock was set to meanwhile. An empty bootId: the start is not known.
struct BootClock {
    std::string bootId;
    std::int64_t sinceBootMs = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds on a clock that never jumps; all deadlines use it.
    virtual std::int64_t monotonicMs() const = 0;
    // The local time of day and date; for the texts, and for moments that
    // must outlive the run.
    virtual LocalTime localTime() const = 0;
    virtual BootClock bootClock() const = 0;
};

// Files in the current directory (or under a typed directory prefix).
// Names are code page 437 texts, as the program holds them; every component
// of a path is matched without regard to case. Only regular files are read
// or written: a directory, a FIFO or a device under a data file's name is
// refused with PlatformError, never waited on.
// What tells that a file changed: its status change time, which a write, a
// rename onto its name or a change of its mode moves on and no program can
// set back (a copy that keeps the modification time still changes it); the
// file itself (one put in its place); and its size.
struct FileStamp {
    std::int64_t changedNs = 0;
    std::int64_t file = 0;
    std::int64_t size = 0;
    bool operator==(const FileStamp&) const = default;
};

class Files {
public:
    virtual ~Files() = default;
    // The content of the file, at most maxBytes of it; nothing when the file
    // does not exist. Throws PlatformError when it exists but cannot be read.
    virtual std::optional<std::string> readFile(const std::string& name, std::size_t maxBytes) = 0;
    // The last bytes of the file, at most maxBytes of them; empty when the
    // file is missing, empty or cannot be read.
    virtual std::string readFileEnd(const std::string& name, std::size_t maxBytes) = 0;
    // A stamp that changes whenever the file is written or replaced;
    // nothing when it is missing or cannot be looked at.
    virtual std::optional<FileStamp> modifiedStamp(const std::string& name) = 0;
    // Replaces the file atomically: afterwards it holds either its old or
    // its new content, never a mixture. A symbolic link stays a link (the
    // file it points to is replaced); a file without write permission is
    // not replaced. Throws PlatformError on failure.
    virtual void replaceFile(const std::string& name, std::string_view content) = 0;
    // The same for a file of the program's own (the status file, the
    // pending file): a symbolic link under its name is replaced itself,
    // never followed, and the file is never left writable by other users.
    // Where files have no links and no modes, it is replaceFile.
    virtual void replaceOwnFile(const std::string& name, std::string_view content) { replaceFile(name, content); }
    // Writes a file of the program's own that others only look at (the
    // status file): nothing is lost when a power cut takes the write, so it
    // is not flushed to the disk, and a file that is there is written in
    // place, in the blocks it has, so a full disk still takes it. Otherwise
    // as replaceOwnFile: never through a link, never writable by others.
    virtual void writeOwnView(const std::string& name, std::string_view content) { replaceOwnFile(name, content); }
    // Appends the bytes, creating the file when missing (durably, its
    // directory entry too). All or nothing: on failure the file is left as
    // it was and PlatformError is thrown.
    virtual void appendFile(const std::string& name, std::string_view content) = 0;
    // Keeps every other Telomira out of the current directory for the rest
    // of the run; harmless when already held. Throws DirectoryInUse when
    // another program holds it.
    virtual void lockDirectory() = 0;
};

// Whether a wait wakes for keystrokes. A program holding a key back until
// the keys before it are taken reads no more keys meanwhile, so keys that
// wait behind it must not wake it.
enum class KeyWatch { watch, ignore };

// Blocks the program until something may have happened.
class Waiter {
public:
    virtual ~Waiter() = default;
    // Returns when a key (if watched) or serial input may be waiting, a
    // signal arrived, or the monotonic clock has reached the deadline.
    virtual void waitForInput(std::int64_t deadlineMs, KeyWatch keys) = 0;
    // The signal that asked the program to end (SIGTERM, SIGHUP, SIGINT;
    // SIGHUP too when the terminal went away), 0 while none did.
    virtual int stopSignal() const = 0;
    // True once after each request to read the callers file again (SIGUSR1).
    virtual bool takeRereadRequest() = 0;
};

// A command started for an event of the program.
struct CommandRequest {
    std::string command;  // run by /bin/sh -c
    // Added to the program's environment, replacing variables of the same
    // name. Values travel only here, never inside the command text.
    std::vector<std::pair<std::string, std::string>> environment;
    std::string outputFile;  // standard output and error are appended here
    // Where the output file is moved when the next output would take it
    // past outputLimitBytes (what was there goes); a new one is begun.
    std::string previousOutputFile;
    std::size_t outputLimitBytes = 1 << 20;
};

// How a started command ended: its exit status, or the signal that ended it.
struct CommandEnd {
    long id = 0;
    int exitStatus = 0;
    int signal = 0;  // 0 when it exited by itself
};

// Commands the program starts and never waits for: each runs in a session
// and process group of its own, without the terminal, with standard input
// from /dev/null, in the program's working directory. A command has ended
// when every process it started has, not only its shell: also one it
// detached into a session of its own.
class Processes {
public:
    virtual ~Processes() = default;
    // Starts the command and returns its id; throws PlatformError when it
    // cannot be started.
    virtual long start(const CommandRequest& request) = 0;
    // The commands that ended entirely since the last call, with the exit
    // status of the shell; never blocks.
    virtual std::vector<CommandEnd> takeEnded() = 0;
    // Asks every process the command started to end (SIGTERM), or with
    // `force` ends them (SIGKILL). Harmless for a command that has ended.
    virtual void stop(long id, bool force) = 0;
};

// A file of events named by the user: the path is taken as it is, and each
// line arrives in one write, whole or not at all, at once readable by
// others. Never blocks (a FIFO without a reader is an error).
class EventsFile {
public:
    virtual ~EventsFile() = default;
    // Throws PlatformError when the line cannot be written.
    virtual void appendLine(const std::string& path, std::string_view line) = 0;
};

// How much a line of the system log weighs.
enum class LogLevel { info, warning, error };

// The system's log (syslog, the journal), written to as a daemon does.
// Never blocks: a line the log cannot take at once is dropped.
class SystemLog {
public:
    virtual ~SystemLog() = default;
    // Throws PlatformError when the log cannot be reached at all.
    virtual void write(LogLevel level, std::string_view line) = 0;
    // The name the lines go under ("telomira", or one per phone line).
    virtual void setIdent(std::string ident) = 0;
};

// The service manager that started the program (systemd), told by its
// notify protocol that the program is ready, what it does ("STATUS=...")
// and that it lives ("WATCHDOG=1"). Absent outside a service manager: then
// nothing is sent.
class ServiceManager {
public:
    virtual ~ServiceManager() = default;
    virtual bool present() const = 0;
    // How often the manager wants to hear that the program lives; 0 when it
    // does not watch.
    virtual std::int64_t watchdogMs() const = 0;
    // One notification: "KEY=value" lines. Never blocks; throws
    // PlatformError when it cannot be sent.
    virtual void notify(std::string_view message) = 0;
};

// A sign of life that the program renews from its wait, kept where a
// renewal costs no disk write (tmpfs), so that `telomira --status` tells a
// stopped or frozen program from a working one.
class Heartbeat {
public:
    virtual ~Heartbeat() = default;
    // Makes it for the current directory, to be renewed every periodMs, and
    // returns where it is kept; "" when it cannot be kept. Never throws.
    virtual std::string begin(std::int64_t periodMs) = 0;
    // Renews it; never blocks, never throws.
    virtual void beat() = 0;
    // Takes it away at the end of the run.
    virtual void end() = 0;
};

// A request of `telomira --test-page` (or another asker): one line.
struct Request {
    long id = 0;
    std::string text;
};

// Requests to the running program from the command line, through a place
// in the data directory that only a user who may change the data files
// can reach. Each gets answers, a line at a time; the last one ends it.
class Requests {
public:
    virtual ~Requests() = default;
    // Starts taking requests in the current directory; throws PlatformError
    // when it cannot.
    virtual void open() = 0;
    // The requests that came whole since the last call; never blocks.
    virtual std::vector<Request> take() = 0;
    // Sends the line to the asker; `last` ends the request. Harmless for a
    // request whose asker has gone.
    virtual void answer(long id, std::string_view line, bool last) = 0;
};

// Built with designated initialisers ({.display = ..., .keys = ...}), so
// that a service added here is named where each platform is put together.
struct Platform {
    Display& display;
    KeySource& keys;
    SerialDevice& serial;
    Clock& clock;
    Files& files;
    Waiter& waiter;
    Processes& processes;
    EventsFile& eventsFile;
    SystemLog& systemLog;
    ServiceManager& serviceManager;
    Heartbeat& heartbeat;
    Requests& requests;
    std::string commandLine;
    std::string directory;  // where the program runs (its data files), for messages
    long processId = 0;     // the program's own, for the status file
};

}  // namespace telomira
