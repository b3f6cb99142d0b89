#include "platform/linux/private_directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace telomira {

std::string privateDirectoryPath(const std::string& name, const std::string& fallbackParent) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') return std::string(runtime) + "/" + name;
    return fallbackParent + "/" + name + "-" + std::to_string(::geteuid());
}

bool isPrivateDirectory(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

std::string makePrivateDirectory(const std::string& name, const std::string& fallbackParent) {
    const std::string path = privateDirectoryPath(name, fallbackParent);
    ::mkdir(path.c_str(), S_IRWXU);
    return isPrivateDirectory(path) ? path : "";
}

}  // namespace telomira
