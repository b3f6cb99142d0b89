// Seeded worlds of long unattended runs. A world is a month (or more) of
// calls at random times, with random rings, gaps and caller IDs, the rules
// of a callers file, reminders and the user's own pick-up calls, and the
// faults of the kinds switched on: the modem's (noise, silence, the device
// lost and back, double replies, a late NO CARRIER, pagers busy or not
// answering), the program's (killed, the power cut, also in the middle of
// a file write, F10), the disk's (full for a while), the clocks' (the wall
// clock stepped, the program stopped for longer than the ring window) and
// the user's (a menu or form left open).
//
// The generator (world_generator.cpp) makes the plan from a seed alone; the
// runner (world_runner.h) runs the whole program through it on the
// simulated platform; the oracle (world_oracle.h) judges what the user got.
// The same seed and kinds give the same world and the same run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace telomira::world {

inline constexpr std::int64_t secondMs = 1000;
inline constexpr std::int64_t minuteMs = 60 * secondMs;
inline constexpr std::int64_t hourMs = 60 * minuteMs;
inline constexpr std::int64_t dayMs = 24 * hourMs;
// The emulator's ring cadence: a call's rings come this far apart.
inline constexpr std::int64_t ringIntervalMs = 6 * secondMs;

// The kinds of fault a world may hold, each switched on by itself, so that
// worlds can hold only the faults the program is known to survive.
enum class FaultKind {
    garbage,        // noise on the line at a random moment, or as a dial's only answer
    silence,        // the modem answers nothing for a while, or nothing to a dial
    deviceLost,     // the device goes away and comes back (a USB modem plugged in again), also during a dial
    doubleReplies,  // results sent twice, at once or a moment apart
    lateNoCarrier,  // a NO CARRIER some seconds after a hang-up
    busyPager,      // busy lines, no dial tone and pagers that do not answer, retried
    kill,           // the program killed (SIGKILL) and started again on what its files hold
    powerCut,       // the machine's power cut, at any moment or inside a file write; the modem restarts too
    quit,           // F10 at any moment, and a start again later
    diskFull,       // a while in which no file can be written
    clockStep,      // the wall clock stepped forward or back (NTP), or 1970 after a power cut until NTP
    stall,          // the program does not run for longer than the ring window while the modem sends on
    menuLeftOpen,   // a menu or a form opened and left without a key
};

inline constexpr FaultKind allFaultKinds[] = {
    FaultKind::garbage,       FaultKind::silence,   FaultKind::deviceLost, FaultKind::doubleReplies,
    FaultKind::lateNoCarrier, FaultKind::busyPager, FaultKind::kill,       FaultKind::powerCut,
    FaultKind::quit,          FaultKind::diskFull,  FaultKind::clockStep,  FaultKind::stall,
    FaultKind::menuLeftOpen,
};

std::string_view faultKindName(FaultKind kind);

// A set of fault kinds.
class FaultKinds {
public:
    static FaultKinds all();
    bool has(FaultKind kind) const { return (bits_ >> static_cast<unsigned>(kind)) & 1u; }
    void add(FaultKind kind) { bits_ |= 1u << static_cast<unsigned>(kind); }
    void remove(FaultKind kind) { bits_ &= ~(1u << static_cast<unsigned>(kind)); }
    bool operator==(const FaultKinds&) const = default;
    // "garbage,silence", "all", "none", or "all,-kill" (all but those named).
    static std::optional<FaultKinds> parse(std::string_view text);
    std::string text() const;

private:
    std::uint32_t bits_ = 0;
};

// How the world's program is set up: its data files and options.
struct WorldSettings {
    int pickUpMode = 2;  // 0 confirm, 1 assume, 2 pick-up code, 3 toll saver
    int pickUpsPerCall = 1;
    int dialStartMode = 1;  // 1: the delay restarts with each call, 2: it runs from the first
    int beginDialSeconds = 105;
    int retryCount = 3;
    int retryIntervalSeconds = 30;
    std::vector<int> selected{1};            // entries of the numbers "111" and "222"
    std::vector<std::string> reminderTimes;  // "HH:MM", reminder i + 1 sending reminderDigits(i + 1)
    bool powerFailPage = true;
    bool callersFile = true;  // ignore toll-free and withheld callers; ownNumber is the pick-up call
};

inline constexpr const char* ownNumber = "5551234";
inline constexpr const char* powerFailDigits = "9111";
inline constexpr const char* callersFileName = "callers.txt";
inline constexpr const char* callersFileText = "ignore 800*\nignore private\npickup 5551234\n";
// The phone number of an entry (1 or 2).
std::string entryNumber(int entry);
// The digits of reminder 1 to 5.
std::string reminderDigits(int reminder);

enum class CallerKind { number, tollFree, own, withheld, outOfArea, none };

struct WorldCall {
    int id = 0;
    std::int64_t firstRingMs = 0;  // from the world's start
    int rings = 1;
    CallerKind caller = CallerKind::none;
    std::string number;              // number, tollFree (unique to the call), own
    bool idBeforeFirstRing = false;  // the caller-ID block as a V.253 modem sends it
    bool callBack = false;           // rings again soon after a one-ring call: the pick-up code
    std::int64_t lastRingMs() const;
};

// A fault, as the world brings it about at its time.
struct WorldEvent {
    std::int64_t atMs = 0;  // from the world's start
    FaultKind kind = FaultKind::garbage;
    // How long it lasts: silence, a lost device, a full disk, a stall; the
    // time the program is down after a kill, a power cut or F10.
    std::int64_t lengthMs = 0;
    // What exactly: noise now (0) or as the next dial's answer (1); the same
    // for silence and a lost device; the result code of busyPager; a power
    // cut at once (0) or inside the next write (1, 2: the new content of a
    // replaced file reached the disk).
    int variant = 0;
    int count = 1;            // results to repeat, outcomes to queue, bytes of an append kept
    std::int64_t stepMs = 0;  // a clock step; the gap of a repeated result; a NO CARRIER's delay
    bool boot1970 = false;    // a power cut after which the wall clock starts in 1970 until NTP
    std::string text;         // the noise; the keys of a menu left open
};

struct WorldPlan {
    std::uint64_t seed = 1;
    int days = 30;
    FaultKinds kinds;
    WorldSettings settings;
    std::int64_t startWallMs = 0;    // the wall clock at the start, local time in ms since 1970
    std::vector<WorldCall> calls;    // by first ring
    std::vector<WorldEvent> events;  // by time
    std::int64_t lengthMs() const { return days * 86'400'000LL; }
};

// The world of a seed: its settings, calls and faults of the kinds given.
WorldPlan generateWorld(std::uint64_t seed, int days, FaultKinds kinds);

// A moment of the world, "day 3 14:05:07.250", from its start.
std::string worldTime(std::int64_t ms);

// One line each, for the timeline of a run.
std::string describeCall(const WorldCall& call);
std::string describeEvent(const WorldEvent& event);
std::string describeSettings(const WorldSettings& settings);

}  // namespace telomira::world
