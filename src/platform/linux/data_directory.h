// The data directory: the program's data files and a call log named
// without a directory are relative names, so entering the directory given
// on the command line puts them there.
#pragma once

#include <string>

namespace telomira {

// Makes the directory the current one; a PlatformError names the directory
// and the reason when it does not exist, is not a directory or cannot be
// entered. Nothing is created.
void enterDataDirectory(const std::string& path);

// The current directory's absolute name, for messages; "." when it has none.
std::string currentDirectory();

}  // namespace telomira
