/*
 * Turns one typed line into a ControlCommand, carries out the commands that act on the modem, and
 * writes the modem's state as text. The line is split at blanks and its first word picks the
 * parser; parsing touches no modem, so a refused line changes nothing. A parse gives either a
 * command or an error text, and the caller must test the command before using it. applyToModem
 * relies on the ranges the parsers enforce, and returns nothing for verbs whose effect lies
 * outside the modem.
 */
#include "sim/modem_control.h"

#include <sstream>

namespace telomira {
namespace {

// Any whitespace separates words, so a run of blanks counts as one and a trailing carriage return
// disappears: "ring  2\r" gives "ring" and "2". A blank line gives an empty list, which
// parseControlCommand tests before it looks at w[0].
std::vector<std::string> words(std::string_view line) {
    std::istringstream in{std::string(line)};
    std::vector<std::string> out;
    for (std::string word; in >> word;) out.push_back(word);
    return out;
}

ControlCommand commandOf(ControlCommand::Verb verb) {
    ControlCommand c;
    c.verb = verb;
    return c;
}

ParsedControl failed(std::string why) { return {std::nullopt, std::move(why)}; }

// The bare verb yields the caller's default: babble passes true, while silent and s11stop pass
// nothing and so insist on the word. A third word, or a second one other than a lower-case "on" or
// "off", gives nothing, which callers report as a usage error.
std::optional<bool> onOff(const std::vector<std::string>& w, std::optional<bool> missing) {
    if (w.size() == 1) return missing;
    if (w.size() != 2) return std::nullopt;
    if (w[1] == "on") return true;
    if (w[1] == "off") return false;
    return std::nullopt;
}

// Digits only, so a sign, a dot or a blank is refused. The length limit keeps a later std::stoi in
// range; a caller's number may have 20 digits because it stays text.
bool isNumber(const std::string& text, std::size_t longest) {
    return !text.empty() && text.size() <= longest && text.find_first_not_of("0123456789") == std::string::npos;
}

// "cid NUMBER [NAME...]", "vcid NUMBER|none [NAME...]", "private" or
// "outofarea" after the ring count.
std::optional<CallerIdBlock> callerIdOf(const std::vector<std::string>& w) {
    // The withheld forms take exactly three words. "ring 2 private x" gets past both tests and is
    // refused below, since its third word is neither cid nor vcid.
    if (w.size() == 3 && w[2] == "private") return CallerIdBlock::withheld("P");
    if (w.size() == 3 && w[2] == "outofarea") return CallerIdBlock::withheld("O");
    if (w.size() < 4 || (w[2] != "cid" && w[2] != "vcid")) return std::nullopt;
    CallerIdBlock block;
    block.voiceModemShape = w[2] == "vcid";
    // Only vcid knows "none"; after cid it fails the digit test. The number then keeps its default
    // value.
    const bool noNumber = block.voiceModemShape && w[3] == "none";  // NMBR=<NONE>
    if (!noNumber && !isNumber(w[3], 20)) return std::nullopt;
    if (!noNumber) block.number = w[3];
    // The name is put together again from the split words with one blank between them, so "Ann
    // Lee" becomes "Ann Lee". With no word from index 4 on, the name stays as it was.
    for (std::size_t i = 4; i < w.size(); ++i) block.name += (i > 4 ? " " : "") + w[i];
    return block;
}

ParsedControl parseRing(const std::vector<std::string>& w) {
    constexpr const char* usage =
        "usage: ring [N] | ring N cid NUMBER [NAME] | ring N vcid NUMBER|none [NAME] | ring N private | "
        "ring N outofarea";
    ControlCommand c = commandOf(ControlCommand::Verb::ring);
    if (w.size() >= 2) {
        const std::string& n = w[1];
        // The comparison is on text, so both spellings of zero are named; "07" passes and means 7.
        // A bare "ring" skips this and keeps the default count of 1.
        if (!isNumber(n, 2) || n == "0" || n == "00") return failed("ring: N must be a number from 1 to 99");
        c.count = std::stoi(n);
    }
    // A caller ID can only follow the count: "ring cid 555" has already failed above, because
    // "cid" is not a number.
    if (w.size() > 2) {
        c.callerId = callerIdOf(w);
        if (!c.callerId) return failed(usage);
    }
    return {c, {}};
}

ParsedControl parseResult(const std::vector<std::string>& w) {
    ControlCommand c = commandOf(ControlCommand::Verb::result);
    if (w.size() < 2)
        return failed("usage: result CODE... (0, 6, 7, 8, silent, garbage, lost, connect, connectN, heldN)");
    // The whole list is parsed before anything reaches the modem, so one bad word discards the
    // command and no outcome is queued.
    for (std::size_t i = 1; i < w.size(); ++i) {
        auto outcome = DialOutcome::parse(w[i]);
        if (!outcome)
            return failed("result: unknown outcome '" + w[i] +
                          "' (0, 6, 7, 8, silent, garbage, lost, connect, connectN, heldN)");
        c.outcomes.push_back(*outcome);
    }
    return {c, {}};
}

ParsedControl parseRegister(const std::vector<std::string>& w) {
    ControlCommand c = commandOf(ControlCommand::Verb::registerValue);
    // Zero is valid here, unlike in ring. Two digits at most keep the number within 0 to 99 and
    // std::stoi from throwing.
    if (w.size() != 2 || w[1].empty() || w[1].size() > 2 || w[1].find_first_not_of("0123456789") != std::string::npos)
        return failed("usage: register N (0 to 99)");
    c.count = std::stoi(w[1]);
    return {c, {}};
}

}  // namespace

const char* const controlHelp =
    "commands: ring [N] [cid NUMBER [NAME] | vcid NUMBER|none [NAME] | private | outofarea] | "
    "result CODE... (0 6 7 8 silent garbage lost connect[N] heldN) | register N | hangup | silent on|off | "
    "babble [on|off] | ath once|twice | s11stop on|off | lose | back | status | help | quit";

const char* const modesHelp =
    "  ath once|twice    an ATH that hangs up out of a call is answered OK (once, the default)\n"
    "                    or NO CARRIER and then OK (twice), as some modems do\n"
    "  s11stop on|off    the rest of a command line after an S11 value is passed over\n"
    "                    silently and the line answered OK, as some modems do\n"
    "  result connectN   a dial answered CONNECT with code N (connect17), then a data connection\n"
    "  result heldN      a dial the far end answers and holds N seconds (held95); the modem says\n"
    "                    nothing and takes nothing in the call until the far end hangs up, as\n"
    "                    iaxmodem does in a data call\n";

ParsedControl parseControlCommand(std::string_view line) {
    const std::vector<std::string> w = words(line);
    if (w.empty()) return failed("empty command");
    using Verb = ControlCommand::Verb;
    const std::string& verb = w[0];
    if (verb == "ring") return parseRing(w);
    if (verb == "result") return parseResult(w);
    if (verb == "register") return parseRegister(w);
    if (verb == "silent" || verb == "babble") {
        auto on = onOff(w, verb == "babble" ? std::optional<bool>(true) : std::nullopt);
        if (!on) return failed("usage: " + verb + (verb == "babble" ? " [on|off]" : " on|off"));
        ControlCommand c = commandOf(verb == "silent" ? Verb::silent : Verb::babble);
        c.on = *on;
        return {c, {}};
    }
    if (verb == "ath") {
        if (w.size() != 2 || (w[1] != "once" && w[1] != "twice")) return failed("usage: ath once|twice");
        // The one flag in the command stands for "twice"; "once" is its false value.
        ControlCommand c = commandOf(Verb::athTwice);
        c.on = w[1] == "twice";
        return {c, {}};
    }
    if (verb == "s11stop") {
        auto on = onOff(w, std::nullopt);
        if (!on) return failed("usage: s11stop on|off");
        ControlCommand c = commandOf(Verb::s11Stop);
        c.on = *on;
        return {c, {}};
    }
    struct Plain {
        const char* name;
        Verb verb;
    };
    // Verbs without arguments share this table, so a new one needs only an entry here and its
    // Verb. Extra words are refused, not ignored: "quit now" does not quit.
    static constexpr Plain plain[] = {{"hangup", Verb::hangup}, {"lose", Verb::lose}, {"back", Verb::back},
                                      {"status", Verb::status}, {"help", Verb::help}, {"quit", Verb::quit}};
    for (const Plain& p : plain) {
        if (verb != p.name) continue;
        if (w.size() != 1) return failed(verb + " takes no arguments");
        return {commandOf(p.verb), {}};
    }
    return failed("unknown command '" + verb + "'; " + controlHelp);
}

// The clock value goes only to the calls that take it: ring, dropLine and babble. Each reply
// starts with "ok", which a script's client takes as success.
std::optional<std::string> applyToModem(const ControlCommand& command, HayesModem& modem, std::int64_t nowMs) {
    using Verb = ControlCommand::Verb;
    switch (command.verb) {
    case Verb::ring:
        // The block becomes text at this point, so its date and time must be filled in before this
        // call. Without a block the text is empty and the position stays afterFirstRing.
        modem.ring(command.count, nowMs, command.callerId ? command.callerId->text() : std::string(),
                   command.callerId && command.callerId->voiceModemShape ? HayesModem::CallerIdAt::first
                                                                         : HayesModem::CallerIdAt::afterFirstRing);
        return "ok ringing " + std::to_string(command.count) + (command.callerId ? " with caller ID" : "");
    case Verb::result:
        for (const DialOutcome& o : command.outcomes) modem.queueDialOutcome(o);
        // The count is read back from the modem after queuing, not taken from the length of this
        // command's list.
        return "ok " + std::to_string(modem.dialOutcomesQueued()) + " dial outcome(s) queued";
    case Verb::registerValue:
        // The count field doubles as the register number: if register 7 holds 50, the reply is "ok
        // S7=50".
        return "ok S" + std::to_string(command.count) + "=" + std::to_string(modem.registerValue(command.count));
    case Verb::hangup: modem.dropLine(nowMs); return std::string("ok line dropped");
    case Verb::silent: modem.goSilent(command.on); return std::string(command.on ? "ok silent" : "ok speaking");
    case Verb::babble:
        modem.babble(command.on, nowMs);
        return std::string(command.on ? "ok babbling" : "ok babble off");
    case Verb::athTwice:
        modem.setHangUpAnsweredTwice(command.on);
        return std::string(command.on ? "ok ATH out of a call answered 3 then 0" : "ok ATH answered once");
    case Verb::s11Stop:
        modem.setStopsAtS11(command.on);
        return std::string(command.on ? "ok the rest of a line after S11 passed over" : "ok whole lines taken");
    default: return std::nullopt;
    }
}

// The first items are present in every reply; modes such as silent or strict appear only while
// they are on. A data connection is tested before a plain call, so it is not reported as command
// mode.
std::string modemStatus(const HayesModem& modem) {
    std::ostringstream out;
    out << (modem.offHook() ? "off-hook" : "on-hook") << ", echo " << (modem.echoOn() ? "on" : "off") << ", "
        << (modem.verbal() ? "verbal" : "numeric") << " results, " << modem.ringsSent() << " ring(s) sent, "
        << modem.receivedLines().size() << " line(s) received, " << modem.dialLines().size() << " dial line(s), "
        << modem.dialOutcomesQueued() << " outcome(s) queued" << (modem.silent() ? ", silent" : "")
        << (modem.babbling() ? ", babbling" : "") << (modem.strict() ? ", strict" : "")
        << (modem.inDataConnection() ? ", in a data connection"
            : modem.inCall()         ? ", in a call (command mode)"
                                     : "")
        << (modem.hangUpAnsweredTwice() ? ", ATH answered twice" : "") << (modem.stopsAtS11() ? ", stops at S11" : "");
    for (const auto& [name, value] : modem.extendedSettings()) out << ", " << name << "=" << value;
    return out.str();
}

}  // namespace telomira
