// The program state: every variable the program keeps, under its own name,
// with its type and start-up value. One State lives inside the Program; a
// restart of the program is a fresh State plus start-up again.
//
// int = int16_t and long = int32_t, as the data files and the arithmetic of
// the program expect; arrays keep their index ranges (element 0 of the
// 1-based arrays exists but is unused unless noted).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/caller_id.h"

namespace telomira {

using Int = std::int16_t;
using Long = std::int32_t;

// A page that a modem fault cut short (a call decided to be paged, a
// reminder): what its dial cycle needs to send it once more after the
// recovery, or after a restart (WaitingPage). It is kept from the state and
// put back into it whole (keptPageOf, restorePage below).
struct PageAfterFault {
    Long callCount = 0;
    Long totalRings = 0;
    Long ringCount = 0;
    std::string callTime;
    Long reminderToSend = 0;
    std::string messageDigits;  // a reminder's, built by its sender
    Int simulateRequest = 0;
    CallerId callerId;
    Long currentNumber = 0;  // the entry being dialled, or 0 for the first selected one
};

// A selected entry of the phone numbers that a waiting page is still to dial.
struct NumberToDial {
    Long entry = 0;
    std::string number;
};

// A page that waits to be sent or is being sent, as the pending file keeps
// it so that a restart does not lose it. Its moments are on this run's
// monotonic clock (the pending file turns them into wall-clock moments and
// the next run back into its own).
struct WaitingPage {
    PageAfterFault page;
    // When the call came (or the reminder fell due); nothing when that
    // cannot be known (a page from an earlier run whose clocks make no
    // sense together).
    std::optional<std::int64_t> callAtMs;
    std::int64_t dueMs = 0;  // when it is to be dialled: the end of its delay or retry wait
    std::string attempt;     // what the cycle was doing: "waiting to dial", "dialling" ...
    Int retriesLeft = 0;
    std::vector<NumberToDial> toDial;  // the first is page.currentNumber
    bool setAside = false;             // set aside in this run for a call (not in the file)
};

struct State {
    // Serial port and modem.
    Long comPortNumber = 2;
    std::string comPort = "COM2:";
    std::string baudRate = "1200";
    std::string parity = "N";
    std::string dataBits = "8";
    std::string stopBits = "1";
    std::string comOpenString = "1200,N,8,1";
    Long speakerLevel = 6;
    std::string callProgressCode = "X2";
    std::string dialSpeed = "70";
    std::string customModemInit;
    Long maxDialCommandLength = 40;

    // Dial timing.
    std::string beginDialMinutes = "1";
    std::string beginDialSeconds = "45";
    Long beginDialDelay = 105;
    Int dialStartMode = 1;
    Int messageStartMode = 3;
    std::string messageDelaySeconds = "5";
    Int markTimeTones = 1;
    Int retryCount = 3;
    Int retryIntervalSeconds = 30;
    std::string hangUpSeconds = "15";

    // Digital message.
    Int sendPrivateCode = 1;
    std::string privateCode = "4815093/517/384";
    Int sendCallNumber = 2;
    Int callNumberMode = 6;
    std::string callNumberToneCode = "3";
    Int sendTimeOfCall = 2;
    Int sendPause = 1;
    Int pauseSeconds = 3;
    Int sendRingCount = 2;
    Int ringCountMode = 11;
    std::string ringCountToneCode = "7";
    Int terminateWithHash = 2;
    Int starAsDash = 2;

    // Pick-up and group dialing modes.
    Long pickUpMode = 2;
    Long pickUpsPerCall = 1;
    Long pickUpWindowSeconds = 25;
    Long rotationMode = 0;
    Long dialAllMode = 0;

    // Log.
    Long logEnabled = 2;
    std::string logFileName = "TL_LOG.DAT";
    Long logFileMode = 1;
    Long reservedSetting = 1;
    std::string logPath;      // directory prefix typed in the log path dialog; never stored
    std::string logModeName;  // "Append", "Daily" or "Monthly" for the log file menu
    // Failed log writes: a lost prefix means its result is not written
    // either; a line left without its end is ended before the next write.
    bool logPrefixLost = false;
    bool logLineUnterminated = false;
    // The log file's last line has no line end yet (an open prefix).
    bool logLineOpen = false;
    // The log file whose end logLineOpen describes; empty until the first
    // write of the run, which looks at the end the file was left with.
    std::string logCheckedFile;

    // Reminders and power failure; element 6 of reminderSelected is the
    // power-failure switch (see powerFailEnabled()).
    Long reminderEnabled = 2;
    std::array<Long, 7> reminderSelected{0, 1, 1, 1, 1, 1, 0};
    std::array<std::string, 7> reminderTimes;
    std::array<std::string, 7> reminderMessages;
    Long reminderHashMode = 2;
    Long cleanExitFlag = 0;
    Long& powerFailEnabled() { return reminderSelected[6]; }
    Long powerFailEnabled() const { return reminderSelected[6]; }

    // Telephone numbers: numberSelected(0) is the stored count of selected
    // entries, 1-5 the flags; phoneNumbers(i, 0) the number, (i, 1) the name.
    std::array<Int, 7> numberSelected{0, 1, 1, 1, 1, 1, 0};
    std::array<std::array<std::string, 2>, 6> phoneNumbers;

    // Run-time state.
    Int startupDone = 0;
    // The data files that exist but could not be read at start-up: the
    // program runs on the defaults and never writes over them.
    std::vector<std::string> unreadableDataFiles;
    // The settings file was just created or could not be read, so there is
    // no clean-exit mark of an earlier run to go by.
    bool noExitRecord = false;
    Long newCallFlag = 1;
    // Until the monitoring loop first starts, the phone numbers form opened
    // from the menu is followed by the pick-up modes form, once. (Not
    // newCallFlag: a call joining a cycle sets that one while a menu may be
    // open.)
    bool pickUpFormFollows = true;
    Long callCount = 0;
    Long pendingCalls = 0;
    Long makeUpCalls = 0;
    Long pickUpsToIgnore = 0;
    Int simulateRequest = 0;
    Int modemOffline = 0;
    Long powerFailChecked = 0;
    Long reminderToSend = 0;
    std::string reminderLabel;
    // The reminders' look at the wall clock (calls/reminders.cpp): the
    // minutes up to reminderLookedMinute (local minutes since 1970) were
    // looked at; the clocks at the last look tell a step of the wall clock
    // from time passing; the minute each reminder last went out for.
    std::optional<std::int64_t> reminderLookedMinute;
    std::int64_t reminderLookWallMs = 0;
    std::int64_t reminderLookMonotonicMs = 0;
    std::array<std::int64_t, 6> reminderSentMinute{INT64_MIN, INT64_MIN, INT64_MIN, INT64_MIN, INT64_MIN, INT64_MIN};
    std::string statusLine;
    // Texts shown beside entries, right of their columns (the caller of a
    // call); `entry` counts the entries of statusLine from the first one of
    // the run, the dropped ones included.
    struct EntryMark {
        std::int64_t entry = 0;
        std::string text;
    };
    std::vector<EntryMark> entryMarks;
    std::int64_t droppedEntries = 0;
    // statusLine or its marks changed since the panel was last painted, and
    // whether the panel is in view (the main screen is up): the UI paints
    // a changed panel in view once per step of the wait.
    bool statusChanged = false;
    bool statusInView = false;
    std::string lineBreak = "\r";
    std::string clockText;
    Int callNumberIndent = 5;
    std::string callTime;
    Long ringCount = 0;
    // The program stood still while they came: their times are unknown.
    bool ringTimesUnknown = false;
    // A dial took the line while they came: more may have rung than counted.
    bool ringsMissedWhileDialling = false;
    Long totalRings = 0;
    // What the caller-ID block of the call whose rings are counted said;
    // emptied when the counting of a call starts, and for a simulated call.
    CallerId callerId;
    // Points in time, kept on the monotonic clock in milliseconds so that a
    // wait ends after its stated length across midnight and clock changes.
    std::int64_t deadline = 0;
    std::int64_t pickUpDeadline = 0;
    std::int64_t messageDeadline = 0;
    Long currentNumber = 0;
    Int retriesLeft = 0;
    std::string callNumberText;
    std::string totalRingsText;
    std::string privateCodePart;
    std::string messageDigits;
    std::string dialResult;
    // The modem refused a dial line in its full form ("4"): every later dial
    // line of the run goes out in the strict form.
    bool strictDialLines = false;
    // Why the last attempt failed, when that is not a result code of the
    // modem's (a dial line refused, a number never dialled); else empty.
    std::string dialFailureText;
    // The page to send once more after the off-line recovery, if any, and
    // whether it is one from the last run (the run's calls are counted
    // apart from it).
    std::optional<PageAfterFault> pageAfterFault;
    bool keptPageFromLastRun = false;
    // The cycle's page as it was last recorded, before the step under way
    // (a later call's rings being counted, a hang-up after the page went
    // out), with the entry it is to be dialled at next; none while the
    // cycle has no page to send. A modem fault keeps this one.
    std::optional<WaitingPage> cyclePage;
    // The pages the pending file held at start-up, oldest first, each sent
    // once more when it is due (first among them a reminder set aside for a
    // call, setCyclePageAside); the pending file's text as last written
    // (what the file holds while pendingFileWritable), and whether a failed
    // write of it was noted (once, until a write gets through).
    std::vector<WaitingPage> pagesFromLastRun;
    std::string pendingFileText;
    // What the file is to hold: differs from pendingFileText while a write
    // failed, until one gets through.
    std::string pendingFileWanted;
    bool pendingFileWritable = true;
    bool pendingWriteFailureNoted = false;
    // When the cycle's page began to wait (monotonic), nothing while the
    // cycle has none; kept for the page sent once more after a fault. A page
    // from the last run whose age cannot be known keeps ageUnknownMs.
    std::optional<std::int64_t> cyclePageSinceMs;
    static constexpr std::int64_t ageUnknownMs = INT64_MIN;
    // What the last pages-waiting event said, so that only a change is told.
    std::string pagesWaitingReported;
    std::string modemCommand;
    std::string modemLine;
    std::string modemRawLine;
    Int modemErrorCode = 0;
    std::string modemInitString;
    std::string arrowKeyText;
    Int dialogChoice = 0;
    std::string versionText = "1.09s";

    // Screen layout: frame lines, centred window, menu texts.
    Int frameWidth = 78;
    Int windowHeight = 1;
    std::string frameTop, frameSide, frameBottom, frameDivider, frameRule;
    // menuTexts(k, j): (k, 0) item k of the main bar, (k, 1..) its sub-menu.
    std::array<std::array<std::string, 7>, 7> menuTexts;

    // Form engine tables and key state.
    std::array<std::array<Int, 4>, 33> formFields{};
    std::array<std::string, 33> formTexts;
    Int currentField = 0;
    std::string keyText;
};

// Gives every variable its start-up value.
void resetToDefaults(State& s);
// The page of the cycle under way as the state holds it, currentNumber
// the entry being dialled.
PageAfterFault keptPageOf(const State& s);
// The kept page back into the state, as its first attempt had it: its
// fields, and the texts of the call number and the rings that the message
// of a call is built from.
void restorePage(State& s, const PageAfterFault& page);
// The begin-dial delay in seconds from beginDialMinutes and
// beginDialSeconds; set at start-up and whenever the dial timing form is
// confirmed.
Long beginDialDelayOf(const State& s);

}  // namespace telomira
