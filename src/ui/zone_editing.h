// The cursor logic shared by the two set-up screens that have their own
// layout instead of the form engine (phone numbers, reminders). Each row of
// such a form is a set of zones: a mark column that holds "X" or a blank, and
// text fields typed over in place. The screen is the working copy; these
// helpers edit it at the cursor and tell the editor when a key leaves a
// zone, so that each editor applies its own movement table.
#pragma once

#include <string>
#include <string_view>

namespace telomira {

class Program;

// Where a key leaves a zone: it stays, or it goes to the zone before or
// after (the editor decides which one that is).
enum class ZoneExit { stay, previous, next };

// The key texts the editors compare keyText with.
namespace keys {
inline constexpr std::string_view enter = "\r";
inline constexpr std::string_view escape = "\x1b";
inline constexpr std::string_view backspace = "\b";
inline constexpr std::string_view tab = "\t";
inline constexpr std::string_view up = "Up";
inline constexpr std::string_view down = "Dn";
inline constexpr std::string_view left = "Lt";
inline constexpr std::string_view right = "Rt";
}  // namespace keys

// Shows the cursor at row, col and reads keys into keyText until one
// arrives that is not an extended key left over by the traps.
void readZoneKey(Program& p, int row, int col);

// True when keyText may be written into a field. Texts are kept between
// unescaped double quotes in the data files (and the log path becomes part
// of the stored log file name), so a double quote is refused with a beep,
// and so is a control character (typed with Ctrl), which would be stored
// and dialled; keys that are not one character are not text either.
bool typedTextAccepted(Program& p);

// The mark column: "x" or "X" shows "X", a blank toggles it, Tab or Right
// leave forwards, Backspace or Left backwards; other keys are ignored.
ZoneExit markZoneKey(Program& p, int row, int col);

// A text field whose typed characters go to columns first .. stop-1; the
// cursor may also stand on stop, where nothing can be typed. Left and Right
// move inside the field, Backspace erases the character before the cursor,
// Tab, Right at stop, Backspace or Left at first leave it.
ZoneExit textZoneKey(Program& p, int row, int& col, int first, int stop);

// A value written into a field of the given width: cut to it, or padded
// with blanks so that the whole field is replaced.
std::string fitted(std::string_view value, std::size_t width);
// "X" for a switch that is on (2), else a blank.
std::string markFor(long flag);
// 2 when the screen shows an upper-case "X" at row, col, else 1.
int markShown(Program& p, int row, int col);

}  // namespace telomira
