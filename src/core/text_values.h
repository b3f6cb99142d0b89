// Number and text conversions shared by the whole program: the numeric value
// of a text, and the two decimal forms of a number (with the sign position,
// and the print form with a trailing blank used by the log and the files),
// and the control characters that no stored text may hold.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace telomira {

// The decimal number a text starts with: blanks are ignored, reading stops at
// the first character that cannot belong to a number, no digits give 0.
double numericValue(std::string_view text);

// The decimal text with the sign position: " 7", "-7".
std::string signedText(std::int64_t value);

// The print form: the sign position, the digits and one trailing blank: " 7 ".
std::string printForm(std::int64_t value);

// The text without trailing blanks / without leading and trailing blanks.
std::string trimRight(std::string_view text);
std::string trim(std::string_view text);

// The text a field of the shown width holds: the stored value, unless the
// field shows something else than the cut beginning of a stored value wider
// than it. A value the user did not touch is so kept whole (115200 baud in
// a 5-column field) instead of being cut to the part that fits.
std::string keptOrShown(std::string_view shown, std::string_view stored);

// A code page 437 byte below the blank or DEL: typed with Ctrl, it has no
// place in a stored text.
constexpr bool isControlCharacter(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
}

// The text with each control character as a blank, so that it stays on
// the one line of a "key value" file.
std::string controlsAsBlanks(std::string_view text);

// A UTF-8 text as a terminal or an environment may take it: every control
// character (C0, DEL and the C1 controls U+0080 to U+009F, which a terminal
// may take for the start of an escape sequence) as a blank, and a byte that
// is not part of a UTF-8 character as '?'.
std::string printableText(std::string_view utf8);

// The text in rows of at most `width` characters, each broken after its
// last word that fits (a word longer than a row is cut), the blanks at the
// breaks dropped.
std::vector<std::string> breakIntoRows(std::string_view text, std::size_t width);

}  // namespace telomira
