// Keystrokes from the terminal as the program's key texts: an ordinary key
// is one character (ENTER 13, ESC 27, Backspace 8, Tab 9, a typed letter as
// its code page 437 byte), an extended key is character 0 followed by the
// PC scan code (F1 59 ... F10 68, the cursor keys 72, 75, 77, 80 ...).
#pragma once

#include <cstdint>
#include <optional>

#include "platform/platform.h"

namespace telomira {

class RealTerminal;

// The key text of a curses key code (KEY_F(1), KEY_UP ...); nothing for a
// key the program has no use for.
std::optional<KeyEvent> keyForCursesCode(int code);
// The key text of a typed character; nothing for one without a code page
// 437 form.
std::optional<KeyEvent> keyForTypedChar(char32_t ch);
// Teaches curses the escape sequences of common terminals that the
// terminfo entry in use lacks (ESC O P for F1, ESC [ 11 ~ ...).
void defineMissingKeySequences();

class RealKeySource : public KeySource {
public:
    explicit RealKeySource(RealTerminal& terminal) : terminal_(terminal) {}
    std::optional<KeyEvent> readKey() override;

private:
    RealTerminal& terminal_;
};

}  // namespace telomira
