// A world in words: its clock ("day 3 14:05:07.250"), the names of its
// fault kinds and the lists of them a command line gives, and a line for
// each of its calls and faults and for its settings, for the report.
#include <algorithm>
#include <cstdio>

#include "sim/world/world.h"

namespace telomira::world {

std::string worldTime(std::int64_t ms) {
    const std::int64_t day = ms / dayMs;
    const std::int64_t inDay = ms % dayMs;
    char text[64];
    // The casts make the arguments match %lld, because std::int64_t is plain long on some
    // platforms.
    std::snprintf(text, sizeof text, "day %lld %02lld:%02lld:%02lld.%03lld", static_cast<long long>(day),
                  static_cast<long long>(inDay / hourMs), static_cast<long long>(inDay / minuteMs % 60),
                  static_cast<long long>(inDay / secondMs % 60), static_cast<long long>(inDay % secondMs));
    return text;
}

namespace {

// One decimal is kept, so 1500 gives "1.5 s" and 40 gives "0.0 s". A negative step keeps its sign,
// which describeEvent relies on for a clock set back.
std::string seconds(std::int64_t ms) {
    char text[24];
    std::snprintf(text, sizeof text, "%.1f s", static_cast<double>(ms) / 1000.0);
    return text;
}

}  // namespace

// These words serve both ways: FaultKinds::parse compares against them and the report prints them,
// so renaming one changes what the command line accepts. The "?" is reached only by a value
// outside the listed kinds.
std::string_view faultKindName(FaultKind kind) {
    switch (kind) {
    case FaultKind::garbage: return "garbage";
    case FaultKind::silence: return "silence";
    case FaultKind::deviceLost: return "device-lost";
    case FaultKind::doubleReplies: return "double-replies";
    case FaultKind::lateNoCarrier: return "late-no-carrier";
    case FaultKind::busyPager: return "busy-pager";
    case FaultKind::kill: return "kill";
    case FaultKind::powerCut: return "power-cut";
    case FaultKind::quit: return "quit";
    case FaultKind::diskFull: return "disk-full";
    case FaultKind::clockStep: return "clock-step";
    case FaultKind::stall: return "stall";
    case FaultKind::menuLeftOpen: return "menu-left-open";
    }
    return "?";
}

// Built from allFaultKinds, the list that parse and text also walk; a kind left out of it could be
// neither named on the command line nor printed.
FaultKinds FaultKinds::all() {
    FaultKinds kinds;
    for (FaultKind kind : allFaultKinds) kinds.add(kind);
    return kinds;
}

// Words take effect from left to right on a set that starts empty: "all,-kill" leaves every kind
// but kill, while "-kill,all" leaves them all, because all replaces what came before. An unknown
// word, or an empty one between two commas, refuses the whole list; an empty text gives the empty
// set.
std::optional<FaultKinds> FaultKinds::parse(std::string_view text) {
    FaultKinds kinds;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        std::string_view word = text.substr(0, comma);
        // The last word has no comma, and npos + 1 wraps to 0: without this case substr would hand
        // back the same text and the loop would never end.
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        const bool without = word.starts_with('-');
        if (without) word.remove_prefix(1);
        if (word == "all") {
            kinds = all();
            continue;
        }
        // Adds nothing and clears nothing, so kinds named before it stay.
        if (word == "none") continue;
        const auto* found = std::find_if(std::begin(allFaultKinds), std::end(allFaultKinds),
                                         [&](FaultKind k) { return faultKindName(k) == word; });
        if (found == std::end(allFaultKinds)) return std::nullopt;
        if (without)
            kinds.remove(*found);
        else
            kinds.add(*found);
    }
    return kinds;
}

// The kinds come out in the order of allFaultKinds, whatever order they were given in, and the
// empty set reads "none"; parse takes the result back to the same set.
std::string FaultKinds::text() const {
    std::string out;
    for (FaultKind kind : allFaultKinds)
        if (has(kind)) out += (out.empty() ? "" : ",") + std::string(faultKindName(kind));
    return out.empty() ? "none" : out;
}

// The number is printed for the three kinds that carry one; the others get words instead, as in
// "call 4: 3 rings, withheld". The two flags add their phrases at the end.
std::string describeCall(const WorldCall& call) {
    std::string caller;
    switch (call.caller) {
    case CallerKind::number: caller = call.number; break;
    case CallerKind::tollFree: caller = call.number + " (toll-free)"; break;
    case CallerKind::own: caller = call.number + " (the user's own)"; break;
    case CallerKind::withheld: caller = "withheld"; break;
    case CallerKind::outOfArea: caller = "out of area"; break;
    case CallerKind::none: caller = "no caller ID"; break;
    }
    return worldTime(call.firstRingMs) + "  call " + std::to_string(call.id) + ": " + std::to_string(call.rings) +
           " rings, " + caller + (call.idBeforeFirstRing ? ", ID before the first ring" : "") +
           (call.callBack ? ", the pick-up call-back" : "");
}

// The fields of an event mean different things by kind. For most kinds that use it, variant
// chooses between two forms, but for busyPager it is the number the dial is answered with, and for
// powerCut it has three cases. A new kind needs its own reading here.
std::string describeEvent(const WorldEvent& e) {
    std::string what;
    switch (e.kind) {
    case FaultKind::garbage:
        // A variant other than 0 ties the noise to the next dial; with 0 it comes by itself, and
        // its text is shown without the last character.
        what = e.variant ? "the next dial answered with noise"
                         : "noise on the line: " + e.text.substr(0, e.text.size() - 1);
        break;
    case FaultKind::silence:
        what = e.variant ? "the next dial not answered" : "the modem silent for " + seconds(e.lengthMs);
        break;
    case FaultKind::deviceLost:
        // The std::string here is needed: the choice before it yields a plain character pointer,
        // and two of those cannot be added.
        what = (e.variant ? "the device lost during the next dial, back " : "the device lost, back ") +
               std::string("after ") + seconds(e.lengthMs);
        break;
    case FaultKind::doubleReplies:
        what = "the next " + std::to_string(e.count) + " results sent twice, " + seconds(e.stepMs) + " apart";
        break;
    case FaultKind::lateNoCarrier: what = "NO CARRIER " + seconds(e.stepMs) + " after the next hang-up"; break;
    case FaultKind::busyPager:
        what = "the next " + std::to_string(e.count) + " dials answered " + std::to_string(e.variant);
        break;
    case FaultKind::kill: what = "the program killed, down " + seconds(e.lengthMs); break;
    case FaultKind::powerCut:
        // With 0 the power goes at once; 1 and any other value cut it inside a write and differ in
        // whether a replaced file is left old or new. In both, count is how many bytes of an
        // append got through.
        what = e.variant == 0   ? "the power cut"
               : e.variant == 1 ? "the power cut inside the next write (a replaced file old, " +
                                      std::to_string(e.count) + " bytes of an append)"
                                : "the power cut inside the next write (a replaced file new, " +
                                      std::to_string(e.count) + " bytes of an append)";
        what += ", down " + seconds(e.lengthMs) + (e.boot1970 ? ", the wall clock starts in 1970" : "");
        break;
    case FaultKind::quit: what = "F10, down " + seconds(e.lengthMs); break;
    case FaultKind::diskFull: what = "the disk full for " + seconds(e.lengthMs); break;
    case FaultKind::clockStep:
        what = e.variant ? "NTP sets the wall clock right" : "the wall clock stepped by " + seconds(e.stepMs);
        break;
    case FaultKind::stall: what = "the program stopped for " + seconds(e.lengthMs); break;
    case FaultKind::menuLeftOpen: what = "keys " + e.text + ", then none"; break;
    }
    // The kind is printed under its command-line name, so a fault seen in the report can be picked
    // out again through FaultKinds::parse.
    return worldTime(e.atMs) + "  " + std::string(faultKindName(e.kind)) + ": " + what;
}

// The pick-up mode indexes the table of names directly, with no check, so it must be 0 to 3, and a
// new mode needs its name added at the matching place. The dial start mode has no names and is
// shown as its number.
std::string describeSettings(const WorldSettings& s) {
    const char* modes[] = {"confirm", "assume", "pick-up code", "toll saver"};
    std::string text = "pick-up mode " + std::string(modes[s.pickUpMode]) + " (" + std::to_string(s.pickUpsPerCall) +
                       " a call), dial start mode " + std::to_string(s.dialStartMode) + ", begin-dial delay " +
                       std::to_string(s.beginDialSeconds) + " s, " + std::to_string(s.retryCount) + " retries every " +
                       std::to_string(s.retryIntervalSeconds) + " s, numbers";
    for (int entry : s.selected) text += " " + entryNumber(entry);
    text += ", reminders";
    for (const std::string& t : s.reminderTimes) text += " " + t;
    if (s.reminderTimes.empty()) text += " none";
    text += s.powerFailPage ? ", the power-failure page on" : ", the power-failure page off";
    text += s.callersFile ? ", the callers file in force" : ", no callers file";
    return text;
}

}  // namespace telomira::world
