/*
 * Turns the program's file names into paths that exist on a case-sensitive file system.
 * resolveFileName() walks a path from left to right, looking up each component in the directory
 * resolved so far, while followLinks() replaces a path by its link target until it reaches
 * something that is no link. Both work on the path text and create nothing, so the result reflects
 * the directories as they were during the call.
 */
#include "platform/linux/real_paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "platform/linux/real_cp437.h"
#include "platform/platform_error.h"

namespace telomira {
namespace {

// Folds only ASCII letters; the bytes of other UTF-8 characters must be equal, so É and é count as
// different.
bool sameIgnoringCase(const char* a, const std::string& b) {
    std::size_t i = 0;
    for (; a[i] != '\0' && i < b.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    // Both names must end together, otherwise "LOG" would match "LOG.DAT".
    return a[i] == '\0' && i == b.size();
}

// The entry of the directory that the component names, or nothing.
std::string matchInDirectory(const std::string& directory, const std::string& component) {
    DIR* entries = ::opendir(directory.empty() ? "." : directory.c_str());
    // A directory that cannot be opened gives the same answer as one without a match, so the
    // caller keeps the spelling asked for.
    if (entries == nullptr) return {};
    std::string match;
    while (const dirent* entry = ::readdir(entries)) {
        if (component == entry->d_name) {
            match = entry->d_name;
            break;
        }
        // Of several spellings the first in byte order wins, whatever the
        // order of the directory.
        if (sameIgnoringCase(entry->d_name, component) && (match.empty() || match > entry->d_name))
            match = entry->d_name;
    }
    ::closedir(entries);
    return match;
}

std::vector<std::string> componentsOf(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // The bound includes size() so that a trailing slash yields a final empty part: "a/" gives "a"
    // and "", and joining them with slashes restores the path.
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

// Keeps the slash, so a relative name can be appended directly: "a/b" gives "a/", and "b" gives an
// empty string.
std::string directoryOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

std::string cp437NameToUtf8(const std::string& name) {
    std::string converted;
    for (char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80)
            converted += c;
        else
            converted += cp437ToUtf8(byte);
    }
    return converted;
}

std::string resolveFileName(const std::string& path) {
    const std::vector<std::string> parts = componentsOf(path);
    std::string resolved;
    bool matching = true;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i > 0) resolved += '/';
        const std::string& part = parts[i];
        // Once a component has no match, nothing below it can exist either: with only "logs"
        // present, "LOGS/New/A.txt" becomes "logs/New/A.txt". Empty parts and dots are copied
        // without ending the matching.
        if (!matching || part.empty() || part == "." || part == "..") {
            resolved += part;
            continue;
        }
        std::string match = matchInDirectory(resolved, part);
        matching = !match.empty();
        resolved += matching ? match : part;
    }
    return resolved;
}

std::string followLinks(const std::string& path) {
    // As many links as the kernel itself follows before it gives up.
    constexpr int maxLinks = 40;
    std::string current = path;
    for (int hop = 0; hop < maxLinks; ++hop) {
        struct stat info {};
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        char target[PATH_MAX];
        ssize_t length = ::readlink(current.c_str(), target, sizeof target);
        // readlink() adds no terminator and cuts a long target silently, so a full buffer may hold
        // an incomplete path and is not used.
        if (length < 0 || static_cast<std::size_t>(length) >= sizeof target) return current;
        std::string next(target, static_cast<std::size_t>(length));
        // A relative target counts from the directory of the link: "data/log" pointing to
        // "../x/log" becomes "data/../x/log".
        current = next.starts_with('/') ? next : directoryOf(current) + next;
    }
    throw PlatformError("cannot follow " + path + ": " + std::strerror(ELOOP), ELOOP);
}

}  // namespace telomira
