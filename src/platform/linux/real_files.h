// The data files and the call log as real files. A name is relative to the
// current directory unless it holds a directory part; its last component is
// matched without regard to case ("TL_Nmbrs.dat" finds "TL_NMBRS.DAT"), and
// a new file gets the spelling asked for. A replace goes through a temporary
// file and a rename, so a power failure leaves the old or the new content;
// an append is written whole or not at all.
#pragma once

#include <string>

#include "platform/platform.h"

namespace telomira {

class RealFiles : public Files {
public:
    std::optional<std::string> readFile(const std::string& name, std::size_t maxBytes) override;
    void replaceFile(const std::string& name, std::string_view content) override;
    void appendFile(const std::string& name, std::string_view content) override;
};

// The path of the existing file that the name matches without regard to
// case, or the name itself when none does (exported for the tests).
std::string resolveFileName(const std::string& name);

}  // namespace telomira
