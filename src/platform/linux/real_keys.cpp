#include "platform/linux/real_keys.h"

#include <string>
#include <utility>

#include "platform/cp437.h"
#include "platform/linux/real_curses.h"
#include "platform/linux/real_terminal.h"

namespace telomira {
namespace {

KeyEvent extended(int scanCode) { return KeyEvent{std::string{'\0', static_cast<char>(scanCode)}, 0}; }
KeyEvent ordinary(char ch) { return KeyEvent{std::string(1, ch), 0}; }

constexpr int scanF1 = 59;
constexpr int scanF11 = 133;

// Curses key codes of the extended keys and their scan codes. The keypad's
// corner keys stand for Home, PgUp, End and PgDn as on the PC keypad.
const std::pair<int, int> scanCodes[] = {
    {KEY_UP, 72},    {KEY_DOWN, 80},  {KEY_LEFT, 75}, {KEY_RIGHT, 77}, {KEY_HOME, 71}, {KEY_END, 79},
    {KEY_PPAGE, 73}, {KEY_NPAGE, 81}, {KEY_IC, 82},   {KEY_DC, 83},    {KEY_A1, 71},   {KEY_A3, 73},
    {KEY_C1, 79},    {KEY_C3, 81},    {KEY_BTAB, 15}, {KEY_B2, 76},
};

// Sequences of xterm, the Linux console, rxvt and VT terminals.
const std::pair<const char*, int> commonSequences[] = {
    {"\033OP", KEY_F(1)},    {"\033OQ", KEY_F(2)},    {"\033OR", KEY_F(3)},    {"\033OS", KEY_F(4)},
    {"\033[11~", KEY_F(1)},  {"\033[12~", KEY_F(2)},  {"\033[13~", KEY_F(3)},  {"\033[14~", KEY_F(4)},
    {"\033[15~", KEY_F(5)},  {"\033[17~", KEY_F(6)},  {"\033[18~", KEY_F(7)},  {"\033[19~", KEY_F(8)},
    {"\033[20~", KEY_F(9)},  {"\033[21~", KEY_F(10)}, {"\033[23~", KEY_F(11)}, {"\033[24~", KEY_F(12)},
    {"\033[[A", KEY_F(1)},   {"\033[[B", KEY_F(2)},   {"\033[[C", KEY_F(3)},   {"\033[[D", KEY_F(4)},
    {"\033[[E", KEY_F(5)},   {"\033[A", KEY_UP},      {"\033[B", KEY_DOWN},    {"\033[C", KEY_RIGHT},
    {"\033[D", KEY_LEFT},    {"\033OA", KEY_UP},      {"\033OB", KEY_DOWN},    {"\033OC", KEY_RIGHT},
    {"\033OD", KEY_LEFT},    {"\033[H", KEY_HOME},    {"\033[F", KEY_END},     {"\033OH", KEY_HOME},
    {"\033OF", KEY_END},     {"\033[1~", KEY_HOME},   {"\033[4~", KEY_END},    {"\033[7~", KEY_HOME},
    {"\033[8~", KEY_END},    {"\033[2~", KEY_IC},     {"\033[3~", KEY_DC},     {"\033[5~", KEY_PPAGE},
    {"\033[6~", KEY_NPAGE},
};

}  // namespace

std::optional<KeyEvent> keyForCursesCode(int code) {
    if (code >= KEY_F(1) && code <= KEY_F(10)) return extended(scanF1 + code - KEY_F(1));
    if (code == KEY_F(11) || code == KEY_F(12)) return extended(scanF11 + code - KEY_F(11));
    if (code == KEY_ENTER) return ordinary('\r');
    if (code == KEY_BACKSPACE) return ordinary('\b');
    for (const auto& [curses, scan] : scanCodes)
        if (curses == code) return extended(scan);
    return std::nullopt;
}

std::optional<KeyEvent> keyForTypedChar(char32_t ch) {
    switch (ch) {
        case U'\r':
        case U'\n':
            return ordinary('\r');
        case 0x7F:
        case U'\b':
            return ordinary('\b');
        case 0:
            return std::nullopt;  // Ctrl+Space: no key of its own
        default:
            break;
    }
    // Tab, ESC and the Ctrl+letter codes are their control characters.
    if (ch < 0x20) return ordinary(static_cast<char>(ch));
    if (auto byte = typedCharToCp437(ch)) return ordinary(static_cast<char>(*byte));
    return std::nullopt;
}

void defineMissingKeySequences() {
    for (const auto& [sequence, code] : commonSequences)
        if (key_defined(sequence) == 0) define_key(sequence, code);
}

std::optional<KeyEvent> RealKeySource::readKey() {
    if (!terminal_.active()) return std::nullopt;
    // Keys the program cannot use are skipped here, so that nothing stays
    // behind in curses' own buffer when this returns nothing.
    for (;;) {
        wint_t value = 0;
        int status = wget_wch(stdscr, &value);
        if (status == ERR) return std::nullopt;
        if (status == KEY_CODE_YES) {
            if (value == KEY_RESIZE) terminal_.noteResize();
            if (auto key = keyForCursesCode(static_cast<int>(value))) return key;
        } else if (auto key = keyForTypedChar(static_cast<char32_t>(value))) {
            return key;
        }
    }
}

}  // namespace telomira
