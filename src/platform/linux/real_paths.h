// How a file name the program holds becomes a path of the operating system.
// The program's texts are code page 437 bytes, Linux names are UTF-8: the
// name is converted at this boundary. File names are not case-sensitive for
// the program, so every component of the path is matched without regard to
// case against the directory it stands in ("LOGS/TL_Log.dat" finds
// "logs/TL_LOG.DAT"). A save follows symbolic links to the file it replaces.
#pragma once

#include <string>

namespace telomira {

// The name in UTF-8: ASCII and control bytes as they are, the upper half of
// code page 437 by its glyph (0x82 is é).
std::string cp437NameToUtf8(const std::string& name);

// The path whose components are the existing entries that the components of
// the (UTF-8) path match without regard to case: the exact spelling when it
// exists, otherwise the first match in byte order. From the first component
// without a match on, the path is kept as written, so a new file gets the
// spelling asked for.
std::string resolveFileName(const std::string& path);

// The file that a chain of symbolic links ends at (which need not exist);
// the path itself when it is no link. Throws PlatformError on a loop.
std::string followLinks(const std::string& path);

}  // namespace telomira
