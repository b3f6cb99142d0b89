#include "sim/hayes_modem.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>

namespace telomira {
namespace {

// What the modem sent is kept for tests up to this size; an endless babble
// must not grow memory for ever.
constexpr std::size_t maxSentRecord = 1 << 20;

std::string resultText(int code) {
    switch (code) {
    case 0: return "OK";
    case 1: return "CONNECT";
    case 2: return "RING";
    case 3: return "NO CARRIER";
    case 4: return "ERROR";
    case 5: return "CONNECT 1200";
    case 6: return "NO DIALTONE";
    case 7: return "BUSY";
    case 8: return "NO ANSWER";
    case 10: return "CONNECT 2400";
    default: return std::to_string(code);
    }
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<DialOutcome> DialOutcome::parse(std::string_view text) {
    if (text == "silent" || text == "silence") return silence();
    if (text == "garbage") return garbage();
    if (text == "lost") return lostDevice();
    if (text == "connect") return connection();
    if (text.starts_with("held") && text.size() > 4 && text.size() <= 8) {
        const std::string_view seconds = text.substr(4);
        if (!std::all_of(seconds.begin(), seconds.end(), isDigit)) return std::nullopt;
        return heldCall(std::stoll(std::string(seconds)) * 1000);
    }
    if (text.starts_with("connect") && text.size() > 7) {
        const auto code = parse(text.substr(7));
        if (!code || code->kind != DialOutcome::Kind::result || code->code == 0) return std::nullopt;
        return connection(code->code);
    }
    if (text.empty() || text.size() > 3 || !std::all_of(text.begin(), text.end(), isDigit)) return std::nullopt;
    int code = std::stoi(std::string(text));
    if (code > 255) return std::nullopt;
    return result(code);
}

HayesTiming HayesTiming::instant() {
    HayesTiming timing;
    timing.commandMs = timing.dialToneMs = timing.noDialToneMs = timing.busyDetectMs = timing.quietAnswerMs = 0;
    timing.dialingTakesTime = false;
    return timing;
}

HayesModem::HayesModem(HayesTiming timing, std::uint64_t seed) : timing_(timing), seed_(seed), random_(seed) {
    resetProfile();
}

void HayesModem::resetProfile() {
    echo_ = true;
    verbal_ = true;
    quiet_ = false;
    pulse_ = false;
    resultSet_ = 4;
    speakerMode_ = 1;
    speakerVolume_ = 2;
    registers_.fill(0);
    extended_.clear();
    // The registers a program may set or rely on, at their usual power-up values.
    registers_[2] = 43;  // escape character '+'
    registers_[3] = 13;  // carriage return
    registers_[4] = 10;  // line feed
    registers_[5] = 8;   // backspace
    registers_[6] = 2;   // seconds to wait for a dial tone
    registers_[7] = 50;  // seconds to wait for a carrier
    registers_[8] = 2;   // seconds of a comma pause
    registers_[9] = 6;
    registers_[10] = 14;
    registers_[11] = 95;  // tone duration in milliseconds
    registers_[12] = 50;  // escape guard time in fiftieths of a second
    dtrMode_ = 2;
}

// ---- the serial line ------------------------------------------------------

void HayesModem::connected(std::int64_t nowMs) {
    // The port's input is flushed on open: what the modem said before is gone.
    advance(nowMs);
    ready_.clear();
    ringsReady_.clear();
    callerIdsReady_.clear();
}

void HayesModem::fromProgram(std::string_view bytes, std::int64_t nowMs) {
    advance(nowMs);
    const bool faulty = faults_.fromProgram && (faults_.dropRate > 0 || faults_.garbleRate > 0);
    std::string in = faulty ? faulted(bytes) : std::string(bytes);
    received_ += in;
    for (char c : in) receiveByte(c, nowMs);
}

std::string HayesModem::toProgram(std::int64_t nowMs) {
    advance(nowMs);
    ringsHanded_.insert(ringsHanded_.end(), ringsReady_.begin(), ringsReady_.end());
    ringsReady_.clear();
    callerIdsHanded_.insert(callerIdsHanded_.end(), callerIdsReady_.begin(), callerIdsReady_.end());
    callerIdsReady_.clear();
    return std::exchange(ready_, std::string());
}

std::int64_t HayesModem::nextOutputMs() const {
    std::int64_t next = ready_.empty() ? noDeadline : readySinceMs_;
    if (!events_.empty()) next = std::min(next, events_.begin()->first);
    if (dial_) next = std::min(next, dial_->endMs);
    if (babbling_) next = std::min(next, babbleNextMs_);
    return next;
}

// Brings the modem up to nowMs: whatever fell due in between happens in
// time order, so a ring is judged by the hook state at its own moment.
void HayesModem::advance(std::int64_t nowMs) {
    for (;;) {
        const std::int64_t eventMs = events_.empty() ? noDeadline : events_.begin()->first;
        const std::int64_t dialMs = dial_ ? dial_->endMs : noDeadline;
        const std::int64_t babbleMs = babbling_ ? babbleNextMs_ : noDeadline;
        const std::int64_t t = std::min({eventMs, dialMs, babbleMs});
        if (t == noDeadline || t > nowMs) return;
        if (eventMs == t) {
            auto node = events_.extract(events_.begin());
            emit(node.mapped(), t);
        } else if (dialMs == t) {
            finishDial(t);
        } else {
            if (!silent_) emitBytes(randomBytes(timing_.babbleChunkBytes), t);
            babbleNextMs_ += std::max<std::int64_t>(1, timing_.babbleChunkMs);
        }
    }
}

void HayesModem::emit(const Event& event, std::int64_t atMs) {
    if (event.kind == Event::Kind::deviceLost) {
        if (onDeviceLost) onDeviceLost();
        return;
    }
    if (event.kind == Event::Kind::escape) {
        escapeDue(atMs);
        return;
    }
    if (event.kind == Event::Kind::farEnd || event.kind == Event::Kind::farEndHangUp) {
        farEndEvent(event, atMs);
        return;
    }
    if (event.kind == Event::Kind::ring || event.kind == Event::Kind::callerId) {
        const bool ring = event.kind == Event::Kind::ring;
        if (silent_ || offHook_) {
            ringsMissed_ += ring;
            return;
        }
        ringsSent_ += ring;
        if (!ring)
            callerIdsReady_.push_back(atMs);
        else if (!quiet_)
            ringsReady_.push_back(atMs);
    }
    if (silent_) return;
    emitBytes(format(event), atMs);
    if (event.kind == Event::Kind::result && repeatResults_ > 0) {
        --repeatResults_;
        schedule(atMs + repeatGapMs_, Event{Event::Kind::raw, 0, format(event)});
    }
}

void HayesModem::emitBytes(const std::string& bytes, std::int64_t atMs) {
    if (bytes.empty()) return;
    const bool faulty = faults_.toProgram && (faults_.dropRate > 0 || faults_.garbleRate > 0);
    std::string out = faulty ? faulted(bytes) : bytes;
    if (sent_.size() < maxSentRecord) sent_ += out.substr(0, maxSentRecord - sent_.size());
    if (ready_.empty()) readySinceMs_ = atMs;
    ready_ += out;
}

std::string HayesModem::format(const Event& event) const {
    if (event.kind == Event::Kind::raw || event.kind == Event::Kind::callerId) return event.text;
    if (event.kind == Event::Kind::info) return verbal_ ? "\r\n" + event.text + "\r\n" : event.text + "\r\n";
    const int code = event.kind == Event::Kind::ring ? 2 : event.code;
    if (quiet_) return {};
    if (verbal_) return "\r\n" + resultText(code) + "\r\n";
    const std::string digits = std::to_string(code);
    return framingCrLf_ ? "\r\n" + digits + "\r\n" : digits + "\r";
}

std::string HayesModem::faulted(std::string_view bytes) {
    std::uniform_real_distribution<double> chance(0.0, 1.0);
    std::uniform_int_distribution<int> change(1, 255);
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        const double r = chance(random_);
        if (r < faults_.dropRate) continue;
        if (r < faults_.dropRate + faults_.garbleRate) c = static_cast<char>(c ^ change(random_));
        out += c;
    }
    return out;
}

// Printable noise that never ends an item: no carriage return, no comma.
std::string HayesModem::randomBytes(std::size_t count) {
    std::uniform_int_distribution<int> printable('!', '~');
    std::string out;
    while (out.size() < count) {
        const char c = static_cast<char>(printable(random_));
        if (c != ',') out += c;
    }
    return out;
}

// ---- scripting ------------------------------------------------------------

void HayesModem::ring(int count, std::int64_t startMs, const std::string& callerId, CallerIdAt at) {
    if (count <= 0) return;
    incoming_.push_back({startMs, startMs + (count - 1) * timing_.ringIntervalMs});
    const int call = static_cast<int>(incoming_.size());
    if (!callerId.empty())
        schedule(at == CallerIdAt::first ? startMs : startMs + timing_.ringIntervalMs / 3,
                 Event{Event::Kind::callerId, call, callerId});
    for (int k = 0; k < count; ++k) schedule(startMs + k * timing_.ringIntervalMs, Event{Event::Kind::ring, call, {}});
}

void HayesModem::answerRingingCall(std::int64_t t) {
    // The caller rings on until an interval after its last ring.
    const auto ringing = std::find_if(incoming_.begin(), incoming_.end(), [&](const IncomingCall& call) {
        return call.answeredMs < 0 && call.firstMs <= t && t < call.lastRingMs + timing_.ringIntervalMs;
    });
    if (ringing == incoming_.end()) return;
    ringing->answeredMs = t;
    const int call = static_cast<int>(ringing - incoming_.begin()) + 1;
    std::erase_if(events_, [call](const auto& entry) {
        const Event& event = entry.second;
        return (event.kind == Event::Kind::ring || event.kind == Event::Kind::callerId) && event.code == call;
    });
}

void HayesModem::endAnsweredCall(std::int64_t t) {
    for (IncomingCall& call : incoming_)
        if (call.answeredMs >= 0 && call.endedMs < 0) call.endedMs = t;
}

void HayesModem::sendCallerId(const std::string& callerId, std::int64_t atMs) {
    schedule(atMs, Event{Event::Kind::callerId, 0, callerId});
}

void HayesModem::babble(bool on, std::int64_t nowMs) {
    advance(nowMs);
    babbling_ = on;
    babbleNextMs_ = nowMs;
}

void HayesModem::enableFaults(const FaultPlan& plan) {
    faults_ = plan;
    seed_ = plan.seed;
    random_.seed(plan.seed);
}

void HayesModem::dropLine(std::int64_t nowMs) {
    advance(nowMs);
    std::erase_if(events_, [](const auto& entry) {
        return entry.second.kind == Event::Kind::ring || entry.second.kind == Event::Kind::callerId;
    });
    if (dial_) {
        abortDial(nowMs);
        return;
    }
    endCall(nowMs);
}

void HayesModem::setFarEndText(std::string text, std::int64_t firstMs, std::int64_t everyMs) {
    farEndText_ = std::move(text);
    farEndFirstMs_ = firstMs;
    farEndEveryMs_ = everyMs;
}

bool HayesModem::carrier(std::int64_t nowMs) {
    advance(nowMs);
    return carrier_;
}

void HayesModem::dataTerminalReady(bool on, std::int64_t nowMs) {
    advance(nowMs);
    const bool dropped = dtrUp_ && !on;
    dtrUp_ = on;
    if (!dropped) return;
    ++dtrDrops_;
    if (silent_ || dtrMode_ == 0) return;
    if (dtrMode_ == 1) {
        // Back to command mode, the call kept, as after an escape.
        if (online_ && !deafInCall_) toCommandMode(nowMs);
        return;
    }
    if (dial_) {
        abortDial(nowMs);
    } else {
        endCall(nowMs);
    }
    if (dtrMode_ == 3) resetProfile();
}

void HayesModem::endCall(std::int64_t t) {
    const bool wasUp = carrier_ || online_;
    endAnsweredCall(t);
    online_ = carrier_ = deafInCall_ = false;
    offHook_ = false;
    attempt_.reset();
    escapeDueMs_ = -1;
    dataLine_.clear();
    if (wasUp) emit(Event{Event::Kind::result, 3, {}}, t);  // NO CARRIER
}

void HayesModem::powerCycle(std::int64_t nowMs) {
    advance(nowMs);
    std::erase_if(events_, [](const auto& entry) {
        return entry.second.kind != Event::Kind::ring && entry.second.kind != Event::Kind::callerId;
    });
    if (dial_) dialRecords_[dial_->record].endedMs = nowMs;
    dial_.reset();
    attempt_.reset();
    endAnsweredCall(nowMs);
    offHook_ = online_ = carrier_ = deafInCall_ = babbling_ = inputOverflow_ = false;
    input_.clear();
    line_.clear();
    dataLine_.clear();
    escapePluses_ = 0;
    escapeDueMs_ = -1;
    ready_.clear();
    ringsReady_.clear();
    callerIdsReady_.clear();
    lateNoCarrierMs_ = -1;
    repeatResults_ = 0;
    resetProfile();
}

void HayesModem::attachTo(SimSerial& serial) {
    serial.attach(this);
    onDeviceLost = [&serial] { serial.deviceLost = true; };
}

// ---- command lines --------------------------------------------------------

void HayesModem::receiveByte(char c, std::int64_t nowMs) {
    if (online_) {
        receiveData(c, nowMs);
        return;
    }
    if (dial_ && !silent_) {
        // Any character stops a dial in progress; the character itself is lost.
        abortDial(nowMs);
        return;
    }
    if (echo_ && !silent_) emitBytes(std::string(1, c), nowMs);
    if (c == '\r') {
        endOfLine(nowMs);
    } else if (c == '\b') {
        if (!input_.empty()) input_.pop_back();
    } else if (c != '\n') {
        if (input_.size() < maxLineLength)
            input_ += c;
        else
            inputOverflow_ = true;
    }
}

// In a data connection every byte goes to the far end. Three escape
// characters (S2) with a guard time (S12, fiftieths of a second) of silence
// before them and after them bring the modem back to command mode, still
// in the call.
// The guard must pass in full on both sides: a byte at its last moment still
// falls within it (an ATH sent exactly one guard time after "+++" goes to
// the far end, as modems were seen to do). In a held call nothing is taken
// at all; what the program sends is kept only to be looked at.
void HayesModem::receiveData(char c, std::int64_t nowMs) {
    const std::int64_t guardMs = registers_[12] * 20LL;
    const std::int64_t quietMs = nowMs - lastDataMs_;
    const bool escapeCharacter = c == static_cast<char>(registers_[2]) && !deafInCall_;
    const bool continues = escapePluses_ == 0 ? quietMs > guardMs : escapePluses_ < 3 && quietMs <= guardMs;
    escapePluses_ = escapeCharacter && continues ? escapePluses_ + 1 : 0;
    lastDataMs_ = nowMs;
    escapeDueMs_ = -1;
    if (escapePluses_ == 3) {
        escapeDueMs_ = nowMs + guardMs + 1;
        schedule(escapeDueMs_, Event{Event::Kind::escape, 0, {}});
    }
    if (c == '\r') {
        lines_.push_back({nowMs, std::exchange(dataLine_, std::string()), true});
    } else if (dataLine_.size() < maxLineLength) {
        dataLine_ += c;
    }
}

void HayesModem::escapeDue(std::int64_t atMs) {
    if (online_ && escapeDueMs_ == atMs) toCommandMode(atMs);  // else a byte came within the guard time
}

void HayesModem::toCommandMode(std::int64_t atMs) {
    online_ = false;
    escapeDueMs_ = -1;
    dataLine_.clear();
    emit(Event{Event::Kind::result, 0, {}}, atMs);
}

void HayesModem::startCall(const Dial& dial, std::int64_t t) {
    online_ = carrier_ = true;
    deafInCall_ = dial.holdMs > 0;
    ++callNumber_;
    lastDataMs_ = t;
    escapePluses_ = 0;
    escapeDueMs_ = -1;
    line_.clear();
    if (dial.report) emit(*dial.report, t);
    if (!farEndText_.empty()) schedule(t + farEndFirstMs_, Event{Event::Kind::farEnd, callNumber_, farEndText_});
    if (deafInCall_) schedule(t + dial.holdMs, Event{Event::Kind::farEndHangUp, callNumber_, {}});
}

// The far end's text reaches the program only in data mode; its hang-up
// ends the call whatever the mode. Events of a call that has ended go.
void HayesModem::farEndEvent(const Event& event, std::int64_t atMs) {
    if (event.code != callNumber_ || !carrier_) return;
    if (event.kind == Event::Kind::farEndHangUp) {
        endCall(atMs);
        return;
    }
    if (online_ && !silent_) emitBytes(event.text, atMs);
    if (farEndEveryMs_ > 0) schedule(atMs + farEndEveryMs_, event);
}

void HayesModem::endOfLine(std::int64_t nowMs) {
    lines_.push_back({nowMs, input_});
    lineRaw_ = std::exchange(input_, std::string());
    const bool overflow = std::exchange(inputOverflow_, false);
    if (silent_) return;
    // Blanks do not count inside a command line ("S8= 3") except to a strict
    // modem; a line that holds no "AT" is not for the modem and gets no
    // answer.
    std::string upper;
    for (char c : lineRaw_)
        if (c != ' ' || strict_) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::size_t at = upper.find("AT");
    if (at == std::string::npos) return;
    if (overflow) {
        scheduleResult(nowMs + timing_.commandMs, 4);
        return;
    }
    line_ = upper.substr(at + 2);
    pos_ = 0;
    dialRecorded_ = false;
    executeLine(nowMs);
}

void HayesModem::executeLine(std::int64_t t) {
    while (pos_ < line_.size()) {
        const char command = line_[pos_++];
        // Between commands even a strict modem passes blanks over; ";" ends
        // an extended command and may stand after any other.
        if (command == ' ' || command == ';') continue;
        if (command == 'D') {
            startDial(t);
            return;  // the rest of the line, if any, runs when the dial ends
        }
        if (!executeCommand(command, t)) {
            failLine(t, 4);
            return;
        }
    }
    line_.clear();
    scheduleResult(t + timing_.commandMs, 0);
}

bool HayesModem::executeCommand(char command, std::int64_t t) {
    switch (command) {
    case 'E':
    case 'V':
    case 'Q':
    case 'X':
    case 'M':
    case 'L':
    case 'B': return setValue(command, readNumber(0));
    case 'Z': endAnsweredCall(t); return setValue(command, readNumber(0));
    case 'H': {
        const bool wasOffHook = offHook_;
        if (!setValue(command, readNumber(0))) return false;
        if (!wasOffHook && offHook_) answerRingingCall(t);
        if (!offHook_) endAnsweredCall(t);
        // NO CARRIER for the call comes first, the line's OK after it.
        if (wasOffHook && !offHook_ && hangUpTwice_) scheduleResult(t + timing_.commandMs, 3);
        if (wasOffHook && !offHook_ && lateNoCarrierMs_ >= 0)
            scheduleResult(t + std::exchange(lateNoCarrierMs_, -1), 3);
        return true;
    }
    case '+':
    case '#': return extendedCommand(command, t);
    case 'T': pulse_ = false; return true;
    case 'P': pulse_ = true; return true;
    case 'S': return setRegister(t);
    case '&': return ampersandCommand();
    default: return false;
    }
}

bool HayesModem::setValue(char command, int value) {
    const int highest = command == 'X' ? 4 : (command == 'M' || command == 'L') ? 3 : 1;
    if (value > highest) return false;
    switch (command) {
    case 'E': echo_ = value == 1; break;
    case 'V': verbal_ = value == 1; break;
    case 'Q': quiet_ = value == 1; break;
    case 'X': resultSet_ = value; break;
    case 'M': speakerMode_ = value; break;
    case 'L': speakerVolume_ = value; break;
    case 'H':
        offHook_ = value == 1;
        attempt_.reset();
        if (!offHook_) carrier_ = false;
        break;
    case 'Z':
        offHook_ = carrier_ = false;
        attempt_.reset();
        resetProfile();
        break;
    default: break;  // B: the line standard, nothing to keep
    }
    return true;
}

// "Sn=v" sets a register, "Sn?" reports it.
bool HayesModem::setRegister(std::int64_t t) {
    const int n = readNumber(-1);
    if (n < 0 || n >= static_cast<int>(registers_.size()) || pos_ >= line_.size()) return false;
    const char how = line_[pos_++];
    if (how == '=' && strict_ && pos_ < line_.size() && line_[pos_] == ' ') {
        // The value does not follow "=": the register keeps its value, and
        // the blanks and digits after it are passed over.
        while (pos_ < line_.size() && (line_[pos_] == ' ' || isDigit(line_[pos_]))) ++pos_;
        return true;
    }
    if (how == '=') {
        const int value = readNumber(0);
        if (value > 255) return false;
        registers_[static_cast<std::size_t>(n)] = value;
        if (n == 11 && stopsAtS11_) pos_ = line_.size();
        return true;
    }
    if (how == '?') {
        char text[8];
        std::snprintf(text, sizeof text, "%03d", registers_[static_cast<std::size_t>(n)]);
        schedule(t + timing_.commandMs, Event{Event::Kind::info, 0, text});
        return true;
    }
    return false;
}

// An extended command ("+VCID=1", "#CID?") runs to the next ";" or the end
// of the line: "+VCID=1S8=3" sets +VCID to "1S8=3". The caller-ID switches
// of voice modems take 0 to 2; other commands are taken with any value.
bool HayesModem::extendedCommand(char prefix, std::int64_t t) {
    const std::size_t end = std::min(line_.find(';', pos_), line_.size());
    const std::string command = prefix + line_.substr(pos_, end - pos_);
    pos_ = end;
    const std::size_t how = command.find_first_of("=?");
    const std::string name = command.substr(0, how);
    if (name.size() < 2) return false;
    if (how == std::string::npos) return true;  // an action such as +FCLASS alone
    const std::string value = command.substr(how + 1);
    if (command[how] == '?') {
        if (!value.empty()) return false;
        const auto known = extended_.find(name);
        schedule(t + timing_.commandMs, Event{Event::Kind::info, 0, known == extended_.end() ? "0" : known->second});
        return true;
    }
    if (value == "?") return true;  // the range of values: nothing to say about it here
    if (name == "+VCID" || name == "#CID") {
        if (value.size() != 1 || value[0] < '0' || value[0] > '2') return false;
    }
    extended_[name] = value;
    return true;
}

// The "&" commands a custom initialisation text is likely to hold.
bool HayesModem::ampersandCommand() {
    struct Known {
        char letter;
        int highest;
    };
    static constexpr Known known[] = {{'C', 1}, {'D', 3}, {'F', 0}, {'K', 6}, {'Q', 6}, {'S', 1}, {'W', 1}, {'Y', 1}};
    if (pos_ >= line_.size()) return false;
    const char letter = line_[pos_++];
    const int value = readNumber(0);
    const auto* found =
        std::find_if(std::begin(known), std::end(known), [&](const Known& k) { return k.letter == letter; });
    if (found == std::end(known) || value > found->highest) return false;
    if (letter == 'F') resetProfile();
    if (letter == 'D') dtrMode_ = value;
    return true;
}

// The decimal number at pos_; `missing` when there is none. Long numbers
// stop growing, so that they fail the range checks instead of overflowing.
int HayesModem::readNumber(int missing) {
    if (pos_ >= line_.size() || !isDigit(line_[pos_])) return missing;
    int value = 0;
    while (pos_ < line_.size() && isDigit(line_[pos_])) {
        value = std::min(value * 10 + (line_[pos_] - '0'), 100000);
        ++pos_;
    }
    return value;
}

void HayesModem::failLine(std::int64_t t, int code) {
    line_.clear();
    scheduleResult(t + timing_.commandMs, code);
}

// ---- dialing --------------------------------------------------------------

void HayesModem::startDial(std::int64_t t) {
    if (!dialRecorded_) {
        dialLines_.push_back(lineRaw_);
        dialRecords_.push_back({t, lineRaw_, DialOutcome{}});
    }
    dialRecorded_ = true;
    // The dial string runs to ';' (back to command mode, the rest of the line
    // follows) or to the end of the line (the modem waits for a carrier).
    const std::size_t semicolon = line_.find(';', pos_);
    const bool toCommandMode = semicolon != std::string::npos;
    const std::size_t end = toCommandMode ? semicolon : line_.size();
    const std::string dialString = line_.substr(pos_, end - pos_);
    pos_ = toCommandMode ? end + 1 : line_.size();
    if ((strict_ && refusedByStrictRules(dialString, toCommandMode)) || refusedDialLines_.contains(dialLines_.size())) {
        failLine(t, 4);
        return;
    }

    // One attempt lasts from going off-hook to hanging up; its outcome shows
    // on its first dial command.
    const bool newAttempt = !attempt_;
    if (newAttempt) {
        attempt_ = outcomes_.empty() ? DialOutcome{} : outcomes_.front();
        if (!outcomes_.empty()) outcomes_.pop_front();
    }
    const DialOutcome outcome = newAttempt ? *attempt_ : DialOutcome{};
    dialRecords_.back().outcome = outcome;
    const std::int64_t toneMs = offHook_ ? 0 : timing_.dialToneMs;
    offHook_ = true;
    const std::int64_t dialledMs = t + toneMs + dialDurationMs(dialString);
    const std::int64_t carrierWaitMs = timing_.dialingTakesTime ? registers_[7] * 1000LL : 0;

    Dial dial{dialledMs, false, false, std::nullopt, 0, dialRecords_.size() - 1};
    auto report = [](int code) { return Event{Event::Kind::result, code, {}}; };
    switch (outcome.kind) {
    case DialOutcome::Kind::result:
        if (outcome.code == 0 && toCommandMode) {
            dial.continueLine = true;
        } else if (outcome.code == 0) {
            dial.endMs += carrierWaitMs;  // a pager never sends a carrier
            dial.report = report(3);
        } else if (outcome.code == 6) {
            dial.endMs = t + timing_.noDialToneMs;
            dial.report = report(6);
        } else if (outcome.code == 7) {
            dial.endMs += timing_.busyDetectMs;
            dial.report = report(7);
        } else if (outcome.code == 8) {
            dial.endMs = t + toneMs + carrierWaitMs;
            dial.report = report(8);
        } else {
            dial.report = report(outcome.code);
        }
        break;
    case DialOutcome::Kind::silent: break;
    case DialOutcome::Kind::garbage:
        dial.report = Event{Event::Kind::raw, 0, randomBytes(4 + random_() % 8) + "\r"};
        break;
    case DialOutcome::Kind::deviceLost: dial.report = Event{Event::Kind::deviceLost, 0, {}}; break;
    case DialOutcome::Kind::connect:
        dial.connects = true;
        dial.report = report(outcome.code);
        break;
    case DialOutcome::Kind::held:
        dial.connects = true;
        dial.holdMs = std::max<std::int64_t>(1, outcome.holdMs);
        break;
    }
    dial_ = dial;
}

bool HayesModem::refusedByStrictRules(const std::string& dialString, bool toCommandMode) const {
    if (dialString.find_first_of(":/") != std::string::npos) return true;
    return toCommandMode && line_.find_first_not_of(' ', pos_) != std::string::npos;
}

std::int64_t HayesModem::dialDurationMs(const std::string& dialString) const {
    if (!timing_.dialingTakesTime) return 0;
    const std::int64_t toneMs = 2LL * std::max(50, registers_[11]);  // tone and gap
    bool pulse = pulse_;
    std::int64_t ms = 0;
    for (char c : dialString) {
        if (isDigit(c)) {
            const int pulses = c == '0' ? 10 : c - '0';
            ms += pulse ? pulses * 100 + 700 : toneMs;
        } else if (c == '*' || c == '#' || (c >= 'A' && c <= 'D')) {
            ms += toneMs;
        } else if (c == ',') {
            ms += registers_[8] * 1000LL;
        } else if (c == 'W') {
            ms += timing_.dialToneMs;
        } else if (c == '@') {
            ms += timing_.quietAnswerMs;
        } else if (c == '!') {
            ms += 500;
        } else if (c == '/') {
            ms += 125;
        } else if (c == 'T' || c == 'P') {
            pulse = c == 'P';
        }
        // Anything else (blanks, '-', '(', ')', letters of a name) is not dialled.
    }
    return ms;
}

void HayesModem::finishDial(std::int64_t t) {
    const Dial dial = *dial_;
    dial_.reset();
    DialRecord& record = dialRecords_[dial.record];
    record.endedMs = t;
    if (record.outcome.kind == DialOutcome::Kind::result && record.outcome.code == 0) {
        record.delivered = true;
        record.deliveredMs = t;
    }
    if (dial.continueLine) {
        executeLine(t);
        return;
    }
    if (dial.connects) {
        startCall(dial, t);
        return;
    }
    offHook_ = false;
    attempt_.reset();
    line_.clear();
    if (dial.report) emit(*dial.report, t);
}

void HayesModem::abortDial(std::int64_t nowMs) {
    if (dial_) dialRecords_[dial_->record].endedMs = nowMs;
    dial_.reset();
    line_.clear();
    offHook_ = false;
    attempt_.reset();
    scheduleResult(nowMs + timing_.commandMs, 3);
}

}  // namespace telomira
