#include "platform/linux/data_directory.h"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/platform_error.h"

namespace telomira {

void enterDataDirectory(const std::string& path) {
    if (::chdir(path.c_str()) != 0) {
        const int error = errno;
        throw PlatformError("cannot use '" + path + "' as the data directory: " + std::strerror(error), error);
    }
}

std::string currentDirectory() {
    char path[PATH_MAX];
    return ::getcwd(path, sizeof path) ? std::string(path) : std::string();
}

}  // namespace telomira
