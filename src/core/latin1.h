// Texts the caller's modem sent: a caller name's bytes above 127 are most
// likely Latin-1 (ISO 8859-1), not the code page 437 of the program's own
// texts. These give such a text its two outside forms.
#pragma once

#include <string>
#include <string_view>

namespace telomira {

// As UTF-8 ("M\xfcLLER" is "MüLLER"), for the events file and the event
// command.
std::string latin1ToUtf8(std::string_view text);
// As code page 437 bytes for the screen: each letter by its code page 437
// form (ü 0x81), '?' for one the code page lacks.
std::string latin1ToCp437(std::string_view text);

}  // namespace telomira
