// telomira-modemsim: the Hayes modem emulator on a pseudo-terminal, for the
// demo and the end-to-end tests. It prints the slave's path on the first
// line of its output, answers the program on that pty with the real
// monotonic clock, logs every line it receives, and takes script commands
// (ring, result, lose, back ...) on its standard input and on an optional
// unix control socket. One poll() loop waits for the pty, the commands and
// the modem's next due output; it never spins. Started with '&' from an
// interactive shell it shares the shell's terminal: it reads that terminal
// only while it is the foreground job, so typing into the shell never stops
// it (SIGTTIN) and its output never waits for the foreground (SIGTTOU).
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "sim/hayes_modem.h"
#include "sim/modem_control.h"
#include "sim/modemsim/control_socket.h"
#include "sim/modemsim/pty_line.h"

namespace telomira {
namespace {

// How often a background job on a terminal looks whether it has become
// the foreground one (after the shell's fg).
constexpr int foregroundCheckMs = 1000;

constexpr const char* usage =
    "usage: telomira-modemsim [--link PATH] [--control PATH] [--log FILE] [--seed N]\n"
    "                         [--drop RATE] [--garble RATE] [--crlf] [--strict] [--instant]\n"
    "                         [--ath-twice] [--stop-at-s11]\n"
    "       telomira-modemsim --send SOCKET COMMAND...\n"
    "Emulates a Hayes modem on a new pseudo-terminal and prints its path first.\n"
    "  --link PATH     keep a symbolic link to the current pty (it survives lose/back)\n"
    "  --control PATH  also take commands on a unix socket at PATH\n"
    "  --log FILE      log received lines there (default: standard output)\n"
    "  --seed N        seed of the fault generator (default: from the clock; logged)\n"
    "  --drop RATE     chance 0..1 that a byte the modem sends is lost\n"
    "  --garble RATE   chance 0..1 that a byte the modem sends is changed\n"
    "  --crlf          numeric results framed as CR LF digit CR LF\n"
    "  --strict        refuse dial lines as a strict V.250 modem does: ERROR (4) for a\n"
    "                  dial string holding ':' or '/' or a command after its ';';\n"
    "                  a register value after a blank (S8= 3) leaves the register as it was\n"
    "  --instant       answer every command and dial at once, with no delay\n"
    "  --ath-twice     start as after 'ath twice' (below)\n"
    "  --stop-at-s11   start as after 's11stop on' (below)\n"
    "  --send          send one command to a running emulator and print its reply\n";

constexpr const char* callerIdHelp =
    "  ring N cid NUMBER [NAME]  N rings with a caller-ID block (DATE, TIME, NMBR and NAME\n"
    "                            lines, \"TAG = value\") between the first and the second;\n"
    "                            NAME may hold blanks and commas\n"
    "  ring N vcid NUMBER [NAME] the block as a V.253 voice modem (+VCID=1, iaxmodem) sends\n"
    "                            it: right before the first ring, \"TAG=value\" without blanks,\n"
    "                            DATE TIME NAME NMBR ANID USER PASS CDID NDID, <NONE> for a\n"
    "                            missing value; NUMBER none sends NMBR=<NONE>\n"
    "  ring N private            the same for a withheld caller (NMBR = P, NAME = P)\n"
    "  ring N outofarea          the same for a caller out of the area (NMBR = O, NAME = O)\n";

// The seed is optional so that an explicit 0 differs from no seed at all.
struct Options {
    std::string link, control, log;
    std::optional<std::uint64_t> seed;
    double drop = 0.0, garble = 0.0;
    bool crLf = false, strict = false, instant = false, athTwice = false, stopAtS11 = false;
};

// Carries signals into the poll loop: the handler writes to [1] and run() watches [0]. It is
// global because a signal handler can be given no context of its own.
int signalPipe[2] = {-1, -1};

// Does only what is allowed inside a signal handler, a single write. errno is restored because the
// interrupted code may be about to test it. A full pipe does not block, since it is non-blocking,
// and the lost byte does no harm: the pipe is already readable.
extern "C" void onSignal(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] ssize_t ignored = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}

// Setting the wall clock does not move this one, so modem deadlines hold. 12 s and 345,678,901 ns
// give 12345.
std::int64_t monotonicMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<std::int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1'000'000;
}

double rateArgument(const std::string& name, const char* text) {
    char* end = nullptr;
    const double rate = std::strtod(text, &end);
    // The range test is written as a negation so that NaN, which fails both comparisons, is
    // refused too. "0.5x" stops at the x and is refused; an empty text leaves end at its start.
    if (end == text || *end != '\0' || !(rate >= 0.0 && rate <= 1.0))
        throw std::invalid_argument(name + " needs a rate from 0 to 1");
    return rate;
}

Options parseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Moves i past the value, so the loop does not take it for the next option. The word is
        // taken as it stands, even if it starts with dashes.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) throw std::invalid_argument(arg + " needs a value");
            return argv[++i];
        };
        // clang-format off
        if (arg == "--link") o.link = value();
        else if (arg == "--control") o.control = value();
        else if (arg == "--log") o.log = value();
        else if (arg == "--crlf") o.crLf = true;
        else if (arg == "--strict") o.strict = true;
        else if (arg == "--instant") o.instant = true;
        else if (arg == "--ath-twice") o.athTwice = true;
        else if (arg == "--stop-at-s11") o.stopAtS11 = true;
        else if (arg == "--drop") o.drop = rateArgument(arg, value());
        else if (arg == "--garble") o.garble = rateArgument(arg, value());
        // clang-format on
        else if (arg == "--seed") {
            const char* text = value();
            char* end = nullptr;
            // strtoull sets errno on overflow but does not clear it on success, so an old value
            // would make a good seed look bad.
            errno = 0;
            const unsigned long long seed = std::strtoull(text, &end, 10);
            if (end == text || *end != '\0' || errno != 0 || text[0] == '-')
                throw std::invalid_argument("--seed needs a whole number");
            o.seed = seed;
        } else {
            throw std::invalid_argument("unknown option " + arg);
        }
    }
    return o;
}

// Bytes as a readable text: control bytes escaped, nothing lost.
std::string shown(std::string_view bytes) {
    std::string out;
    // Unsigned, so that a byte from 0x80 up stays positive: 0xE9 is written as \xe9 rather than
    // sign-extended. The backslash itself is doubled, which keeps a received backslash and r apart
    // from a real carriage return.
    for (unsigned char c : bytes) {
        // clang-format off
        if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else if (c == '\\') out += "\\\\";
        else if (c >= 0x20 && c < 0x7f) out += static_cast<char>(c);
        // clang-format on
        else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
        }
    }
    return out;
}

// A caller-ID block carries the date and time of the call, as "MMDD" and "HHMM".
void stampNow(CallerIdBlock& block) {
    const std::time_t now = std::time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    char text[8];
    // tm_mon counts from 0, hence the 1 added: 5 March gives "0305". The remainders hold each
    // field to two digits, so the text fits the buffer.
    std::snprintf(text, sizeof text, "%02d%02d", (local.tm_mon + 1) % 100, local.tm_mday % 100);
    block.date = text;
    std::snprintf(text, sizeof text, "%02d%02d", local.tm_hour % 100, local.tm_min % 100);
    block.time = text;
}

// Writes time-stamped lines to a file opened for appending, or to standard output when the path is
// empty. Only a file it opened itself is closed at the end.
class Log {
public:
    explicit Log(const std::string& path) : file_(path.empty() ? stdout : std::fopen(path.c_str(), "a")) {
        if (!file_) throw std::runtime_error("cannot open the log " + path + ": " + std::strerror(errno));
    }
    ~Log() {
        if (file_ != stdout) std::fclose(file_);
    }
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    void line(const char* tag, const std::string& text) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        tm local{};
        localtime_r(&now.tv_sec, &local);
        std::fprintf(file_, "%02d:%02d:%02d.%03ld %s %s\n", local.tm_hour, local.tm_min, local.tm_sec,
                     now.tv_nsec / 1'000'000, tag, text.c_str());
        // Standard output or a file may be fully buffered; flushing after each line lets a script
        // that follows the log see events as they happen.
        std::fflush(file_);
    }

private:
    std::FILE* file_;
};

// Ties the modem, the pty and the command sources together. pty_.isOpen() is the only record of
// whether the device is present: after a loss the old modem_ object stays until powerUp replaces
// it, so each use of the modem is reached only while the pty is open. The options and the log are
// held by reference and must outlive this object.
class Emulator {
public:
    Emulator(const Options& options, Log& log) : options_(options), log_(log), pty_(options.link) {
        // Without --seed every run gets its own; it is logged, so --seed replays it.
        seed_ = options.seed.value_or(static_cast<std::uint64_t>(monotonicMs()) ^ static_cast<std::uint64_t>(getpid()));
        // The socket first: a failure must not leave a pty path announced.
        if (!options.control.empty()) control_ = std::make_unique<ControlServer>(options.control);
        powerUp();
    }

    void run();

private:
    void powerUp();
    void lose(const char* why);
    std::string command(const std::string& line, const char* source);
    void pumpPty(std::int64_t now);
    void logNewLines();
    bool stdinReadableNow();
    void readStdin();

    const Options& options_;
    Log& log_;
    PtyLine pty_;
    std::unique_ptr<HayesModem> modem_;
    std::unique_ptr<ControlServer> control_;
    std::uint64_t seed_ = 0;
    // Index of the first entry in the modem's receivedLines() that is not yet logged; it belongs
    // to the current modem_ object.
    std::size_t linesLogged_ = 0;
    bool loseRequested_ = false;
    bool announced_ = false;
    bool quit_ = false;
    bool stdinOpen_ = true;
    const bool stdinIsTerminal_ = ::isatty(STDIN_FILENO) == 1;
    // Input after the last newline, kept until the rest of its line arrives.
    std::string stdinPending_;
};

// A modem that comes (back) on the line starts in its power-up state.
void Emulator::powerUp() {
    // The new object forgets what scripts changed, such as "ath twice" or queued outcomes; the
    // command-line options are applied again below. The seed is the same each time, so the faults
    // start over from it.
    modem_ = std::make_unique<HayesModem>(options_.instant ? HayesTiming::instant() : HayesTiming{}, seed_);
    modem_->setFramingCrLf(options_.crLf);
    modem_->setStrict(options_.strict);
    modem_->setHangUpAnsweredTwice(options_.athTwice);
    modem_->setStopsAtS11(options_.stopAtS11);
    if (options_.drop > 0 || options_.garble > 0)
        modem_->enableFaults(FaultPlan{seed_, options_.drop, options_.garble, true, false});
    // The callback only sets a flag. pumpPty closes the pty once toProgram has returned, so the
    // line is not torn down in the middle of a modem call.
    modem_->onDeviceLost = [this] { loseRequested_ = true; };
    // The index counts within the new modem's list; the old value would make logNewLines pass over
    // its first lines.
    linesLogged_ = 0;
    pty_.open();
    // Scripts read the path from the first line of output, so it is printed once. After a later
    // "back" the new path is in the command's reply and in the log.
    if (!announced_) {
        std::printf("%s\n", pty_.slavePath().c_str());
        std::fflush(stdout);
        announced_ = true;
    }
    log_.line("**", "modem ready on " + pty_.slavePath() + " (fault seed " + std::to_string(seed_) + ")");
}

void Emulator::lose(const char* why) {
    log_.line("**", std::string("device lost: ") + why);
    pty_.close();
}

// Serves both standard input and the control socket. The reply starts with "ok" or "error:", which
// is how a client tells success from failure.
std::string Emulator::command(const std::string& line, const char* source) {
    log_.line("**", std::string(source) + " command: " + line);
    ParsedControl parsed = parseControlCommand(line);
    if (!parsed.command) return "error: " + parsed.error;
    const ControlCommand& c = *parsed.command;
    using Verb = ControlCommand::Verb;
    switch (c.verb) {
    case Verb::lose:
        if (!pty_.isOpen()) return "error: the device is already lost";
        lose("by command");
        return "ok device lost";
    case Verb::back:
        // Without this test powerUp would replace the modem and the pty under a program that is
        // still using them.
        if (pty_.isOpen()) return "error: the device is present; lose it first";
        // A pty that cannot be opened is reported to the script and does not end the emulator. The
        // device stays lost, and "back" can be sent again.
        try {
            powerUp();
        } catch (const std::exception& e) {
            return std::string("error: ") + e.what();
        }
        return "ok back on " + pty_.slavePath();
    case Verb::status:
        if (!pty_.isOpen()) return "ok device lost";
        return "ok " + pty_.slavePath() + ": " + modemStatus(*modem_);
    case Verb::help: return std::string("ok ") + controlHelp;
    // Only sets the flag, so this reply still goes out before run() tests it and ends.
    case Verb::quit: quit_ = true; return "ok bye";
    default: {
        if (!pty_.isOpen()) return "error: the device is lost; send back first";
        // A copy, because the parsed command is const here. The date and time have to be set
        // before applyToModem turns the block into text.
        ControlCommand dated = c;
        if (dated.callerId) stampNow(*dated.callerId);
        // The cases above take every verb that applyToModem declines, so the fallback text would
        // appear only for a new verb handled in neither place.
        return applyToModem(dated, *modem_, monotonicMs()).value_or("error: not a modem command");
    }
    }
}

void Emulator::logNewLines() {
    const auto& lines = modem_->receivedLines();
    // Lines of a data connection went on to the far end: "<~" instead of "<-".
    for (; linesLogged_ < lines.size(); ++linesLogged_)
        log_.line(lines[linesLogged_].data ? "<~" : "<-", shown(lines[linesLogged_].text));
}

// One round of traffic: take what the program wrote, log it, then send what the modem has due.
// run() calls it on every pass, not only when the pty is readable, because output can fall due by
// time alone.
void Emulator::pumpPty(std::int64_t now) {
    if (!pty_.isOpen()) return;
    try {
        const std::string in = pty_.read();
        // Input goes in before output is asked for, so an answer that is due at once leaves in the
        // same round.
        if (!in.empty()) modem_->fromProgram(in, now);
    } catch (const std::exception& e) {
        // A failing master counts as a lost device and not as a fatal error: commands are still
        // taken, and "back" makes a new pty.
        lose(e.what());
        return;
    }
    // Logged before the output, so that a command stands above its answer in the log, and is
    // recorded even if this round loses the device.
    logNewLines();
    const std::string out = modem_->toProgram(now);
    // Output produced in the round that loses the device is discarded. The flag is cleared first;
    // left set, it would take the device away again right after "back".
    if (loseRequested_) {
        loseRequested_ = false;
        lose("scripted dial outcome");
        return;
    }
    if (out.empty()) return;
    // Babble is endless, so neither its bytes nor its losses are logged; they would bury
    // everything else.
    if (!modem_->babbling()) log_.line("->", shown(out));
    const std::size_t dropped = pty_.write(out);
    if (dropped > 0 && !modem_->babbling())
        log_.line("**", std::to_string(dropped) + " byte(s) lost: nobody reads the line");
}

// A terminal belongs to its foreground job: the emulator reads it only
// while it is that job. A terminal that is gone ends the reading as a
// closed input does.
bool Emulator::stdinReadableNow() {
    if (!stdinOpen_) return false;
    // A pipe or a file has no foreground job, so it can be read at any time.
    if (!stdinIsTerminal_) return true;
    const pid_t foreground = ::tcgetpgrp(STDIN_FILENO);
    if (foreground < 0) {
        stdinOpen_ = false;
        return false;
    }
    return foreground == ::getpgrp();
}

void Emulator::readStdin() {
    char buffer[1024];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    // EIO: sent to the background between the look and the read.
    if (n < 0 && (errno == EINTR || errno == EAGAIN || (errno == EIO && stdinIsTerminal_))) return;
    // End of input and lasting errors end up here. Clearing the flag also keeps the descriptor out
    // of later polls, where a closed input would be reported ready again and again.
    if (n <= 0) {
        stdinOpen_ = false;  // standard input is closed: carry on with the socket alone
        return;
    }
    stdinPending_.append(buffer, static_cast<std::size_t>(n));
    // One read may hold several commands or part of one: "ring 2\nsta" runs "ring 2" and keeps
    // "sta" for the next read.
    for (std::size_t end; (end = stdinPending_.find('\n')) != std::string::npos;) {
        const std::string line = stdinPending_.substr(0, end);
        stdinPending_.erase(0, end + 1);
        // Blank lines get no reply, although the parser would answer them with an error.
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        std::printf("%s\n", command(line, "stdin").c_str());
        std::fflush(stdout);
    }
    // No newline is left at this point, so this is a single unfinished line. Dropping it above 512
    // bytes keeps the buffer from growing without end.
    if (stdinPending_.size() > ControlServer::maxLineLength) stdinPending_.clear();
}

void Emulator::run() {
    while (!quit_) {
        const std::int64_t now = monotonicMs();
        pumpPty(now);
        const std::int64_t next = pty_.isOpen() ? modem_->nextOutputMs() : noDeadline;
        // poll takes -1 as waiting without limit, which is right when neither the modem nor the
        // terminal check needs a wake-up.
        int timeout = -1;
        // The clock is read again because pumping took time. With output due at 1500 and the clock
        // at 1200 the wait is 300 ms; output already overdue gives 0. The upper bound keeps the
        // cast within int, and waking early only costs one more pass.
        if (next != noDeadline) timeout = static_cast<int>(std::clamp<std::int64_t>(next - monotonicMs(), 0, 60'000));
        const bool readStdinNow = stdinReadableNow();
        // Standard input is open but belongs to another job, so the loop must wake to look again.
        // A modem deadline 300 ms away stays 300; with no deadline the wait becomes 1000.
        if (stdinOpen_ && !readStdinNow)
            timeout = timeout < 0 ? foregroundCheckMs : std::min(timeout, foregroundCheckMs);

        // The signal pipe must stay first, as fds[0] is tested by position below. The list is
        // built anew on each pass because lose and back change the pty's descriptor.
        std::vector<pollfd> fds{{signalPipe[0], POLLIN, 0}};
        if (pty_.isOpen()) fds.push_back({pty_.fd(), POLLIN, 0});
        // Left out while in the background: input typed for the shell would make poll return at
        // once, over and over, without being read.
        if (readStdinNow) fds.push_back({STDIN_FILENO, POLLIN, 0});
        if (control_) control_->addPollFds(fds);
        if (::poll(fds.data(), fds.size(), timeout) < 0) {
            // When a stop signal interrupts the wait, its byte is already in the pipe, and the
            // next pass finds it.
            if (errno == EINTR) continue;
            throw std::runtime_error(std::string("poll: ") + std::strerror(errno));
        }
        // Returning, rather than exiting, lets the destructors run, and with them the link to the
        // pty is removed.
        if (fds[0].revents) {
            log_.line("**", "signal: stopping");
            return;
        }
        // The pty's entry comes before that of standard input, so its events are judged before a
        // typed command can close or reopen the line. Openness is asked again for each entry for
        // the same reason.
        for (const pollfd& p : fds) {
            if (p.fd == STDIN_FILENO && p.revents) readStdin();
            // A hang-up on the master means the line itself is gone.
            if (pty_.isOpen() && p.fd == pty_.fd() && (p.revents & (POLLERR | POLLHUP | POLLNVAL))) lose("pty failed");
        }
        // Receives the same list, with the events poll filled in. Commands from the socket run in
        // this thread, between two rounds of pumpPty, so they need no locking.
        if (control_) control_->service(fds, [this](const std::string& line) { return command(line, "control"); });
    }
}

int runMain(int argc, char** argv) {
    // Recognised only as the first argument; further along, parseOptions refuses it as unknown.
    if (argc >= 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        std::fputs(usage, stdout);
        std::printf("Script %s,\non standard input or the control socket:\n%s", controlHelp, callerIdHelp);
        std::fputs(modesHelp, stdout);
        return 0;
    }
    if (argc >= 2 && std::string(argv[1]) == "--send") {
        // Needs a socket path and at least one command word. Status 2 stands for wrong usage here
        // and below, 1 for a failure at run time.
        if (argc < 4) {
            std::fputs(usage, stderr);
            return 2;
        }
        std::string text = argv[3];
        // Joins the words with blanks, so the command needs no quotes in the shell: ring 2 private
        // is sent as one line.
        for (int i = 4; i < argc; ++i) text += std::string(" ") + argv[i];
        return sendControlCommand(argv[2], text);
    }
    Options options;
    try {
        options = parseOptions(argc, argv);
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "telomira-modemsim: %s\n%s", e.what(), usage);
        return 2;
    }
    // The pipe has to exist before the handlers are installed; a signal arriving earlier would
    // make onSignal write to descriptor -1.
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::perror("telomira-modemsim: pipe");
        return 1;
    }
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &action, nullptr);
    // With SIGPIPE ignored, a write to a reader that has gone fails with an error instead of
    // ending the process. Ignoring SIGTTIN makes a background read fail with EIO, which readStdin
    // expects, and ignoring SIGTTOU lets a background job write to the terminal.
    for (int s : {SIGPIPE, SIGTTIN, SIGTTOU}) signal(s, SIG_IGN);
    try {
        // Declared before the emulator and so destroyed after it, since the emulator keeps a
        // reference. An exception unwinds both in the same order before the message is printed.
        Log log(options.log);
        Emulator emulator(options, log);
        emulator.run();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "telomira-modemsim: %s\n", e.what());
        return 1;
    }
}

}  // namespace
}  // namespace telomira

int main(int argc, char** argv) { return telomira::runMain(argc, argv); }
