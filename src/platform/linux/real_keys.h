// Keystrokes from the terminal as the program's key texts: an ordinary key
// is one character (ENTER 13, ESC 27, Backspace 8, Tab 9, a typed letter as
// its code page 437 byte), an extended key is character 0 followed by the
// PC scan code (F1 59 ... F10 68, the cursor keys 72, 75, 77, 80 ...).
// Alt+key, which a terminal sends as ESC followed at once by the key, is the
// PC's Alt chord: an extended key that forms and menus ignore.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "platform/platform.h"

namespace telomira {

// The key text of a curses key code (KEY_F(1), KEY_UP ...); nothing for a
// key the program has no use for.
std::optional<KeyEvent> keyForCursesCode(int code);
// The key text of a typed character; nothing for one without a code page
// 437 form.
std::optional<KeyEvent> keyForTypedChar(char32_t ch);
// The PC's Alt chord of a typed character (ESC followed at once by the
// character, as terminals send Alt+x): an extended key with the Alt scan
// code of the key that types the character on the PC keyboard; nothing for
// a character that no PC key types.
std::optional<KeyEvent> altChordOfChar(char32_t ch);
// Teaches curses the escape sequences of common terminals that the
// terminfo entry in use lacks (ESC O P for F1, ESC [ 11 ~ ...).
void defineMissingKeySequences();

// Reads the keys of the terminal that curses runs on; the terminal itself
// is reached only through the two callbacks, so that it needs nothing of
// this file but the key sequences.
class RealKeySource : public KeySource {
public:
    // terminalActive: curses runs, so there are keys to read; noteResize:
    // curses reported a new size (KEY_RESIZE).
    RealKeySource(std::function<bool()> terminalActive, std::function<void()> noteResize)
        : terminalActive_(std::move(terminalActive)), noteResize_(std::move(noteResize)) {}
    std::optional<KeyEvent> readKey() override;

private:
    // The next key curses decoded: a typed character or a curses key code.
    struct Read {
        bool code = false;
        char32_t value = 0;
    };
    std::optional<Read> next();
    std::optional<KeyEvent> afterEscape();

    std::function<bool()> terminalActive_;
    std::function<void()> noteResize_;
    std::optional<Read> putBack_;  // read after an ESC, but a key of its own
};

}  // namespace telomira
