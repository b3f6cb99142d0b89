// The values a setting may hold, by name. The forms show them as options
// and switches and the settings file stores them as the plain numbers
// below, so the numbers are fixed; the fields of State keep their types and
// a field is compared with, or set to, one of these names. A form ties its
// option fields to these values by a table (see ui/form_screen.h). The
// comment above each group names the fields that hold its values, and the
// layer check refuses one of them compared with a plain number.
#pragma once

#include "core/state.h"

namespace telomira {

// A switch (a check box, a menu's ON/OFF) holds 1 for off and 2 for on; the
// group dialing modes also hold 0 while fewer than two numbers are selected,
// and the power-failure switch holds 0 until it is first set.
// The switches: sendPrivateCode, sendCallNumber, sendTimeOfCall, sendPause,
// sendRingCount, terminateWithHash, starAsDash, markTimeTones, rotationMode,
// dialAllMode, logEnabled, reminderEnabled, reminderHashMode, the elements
// of reminderSelected (powerFailEnabled() among them) and those of
// numberSelected but its element 0, the count.
namespace Switch {
inline constexpr Int unavailable = 0, off = 1, on = 2;
}
constexpr bool isOn(long value) { return value == Switch::on; }
constexpr Int switchValue(bool on) { return on ? Switch::on : Switch::off; }

// callNumberMode: how the call number is sent.
namespace CallNumberMode {
inline constexpr Int digits = 6, toneCode = 7;  // the tone code once per call
}
// ringCountMode: how the ring count is sent.
namespace RingCountMode {
inline constexpr Int digits = 11, toneCode = 12;  // the tone code once per ring
}
// pickUpMode: which calls are the user's own pick-up calls.
namespace PickUpMode {
inline constexpr Long confirm = 0;     // none: every call is paged
inline constexpr Long assume = 1;      // pickUpsPerCall pick-up calls per call
inline constexpr Long pickUpCode = 2;  // one ring, hang up, call back
inline constexpr Long tollSaver = 3;   // calls of fewer than 4 rings
}  // namespace PickUpMode
// logFileMode: how the log file is named.
namespace LogFileMode {
inline constexpr Long append = 1, daily = 2, monthly = 3;
}
// The log file menu's F2: the next mode, from the last (or any value out of
// range) back to the first.
constexpr Long nextLogFileMode(Long mode) {
    return mode >= LogFileMode::append && mode < LogFileMode::monthly ? mode + 1 : LogFileMode::append;
}
// dialStartMode: when the begin-dial delay starts.
namespace DialStartMode {
inline constexpr Int afterEachCall = 1, afterFirstCall = 2;
}
// messageStartMode: when the message codes are sent after dialing.
namespace MessageStartMode {
inline constexpr Int afterSilence = 3, afterDelay = 4;  // messageDelaySeconds
}
// speakerLevel: the modem speaker.
namespace SpeakerLevel {
inline constexpr Long off = 5, low = 6, medium = 7, high = 8;
}

}  // namespace telomira
