/*
 * Changes and reports the process's current directory, against which relative file names opened
 * afterwards are resolved.
 */
#include "platform/linux/data_directory.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/platform_error.h"

namespace telomira {

void enterDataDirectory(const std::string& path) {
    if (::chdir(path.c_str()) != 0) {
        // Saved before the message is built, which may change errno.
        const int error = errno;
        throw PlatformError("cannot use '" + path + "' as the data directory: " + std::strerror(error), error);
    }
}

std::string currentDirectory() {
    // Given null, getcwd allocates the buffer, so it is freed here.
    char* here = ::getcwd(nullptr, 0);
    const std::string directory = here != nullptr ? here : ".";
    std::free(here);
    return directory;
}

}  // namespace telomira
