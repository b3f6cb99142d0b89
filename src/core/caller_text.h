// Texts the caller's modem sent (a caller's name): taken as UTF-8 where they
// are valid UTF-8, as a VoIP network's names reach a software modem, and
// otherwise as Latin-1 (ISO 8859-1), as telephone networks send them;
// never as the code page 437 of the program's own texts. These give such a
// text its two outside forms.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace telomira {

// The code points of a text that is valid UTF-8 (no overlong forms, no
// surrogates); nothing for any other text.
std::optional<std::u32string> decodeUtf8(std::string_view text);
// The text without its control characters (those of ASCII, DEL, and the
// C1 controls 0x80-0x9F of Latin-1 or U+0080-U+009F of UTF-8: line noise
// on a caller-ID burst), in the encoding it came in.
std::string withoutControls(std::string_view text);
// As UTF-8 ("M\xfcLLER" is "MüLLER"), for the events file and the event
// command; a text that is UTF-8 already stays as it is.
std::string callerTextToUtf8(std::string_view text);
// As code page 437 bytes for the screen: each letter by its code page 437
// form (ü 0x81), '?' for one the code page lacks.
std::string callerTextToCp437(std::string_view text);

}  // namespace telomira
