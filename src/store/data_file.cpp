/*
 * Reads a data file into memory through readItems and writes it back whole, turning PlatformError
 * and ItemReadError into results. loadOrRewrite joins the two: a missing or damaged file is
 * written anew from memory and read again. A file whose read failed with PlatformError is
 * remembered in unreadableDataFiles, and from then on replaceDataFile refuses to write it, so its
 * content is not replaced by defaults.
 */
#include "store/data_file.h"

#include <algorithm>

#include "core/state.h"
#include "platform/platform.h"
#include "platform/platform_error.h"

namespace telomira {

namespace {

bool isUnreadable(const State& s, const std::string& name) {
    return std::find(s.unreadableDataFiles.begin(), s.unreadableDataFiles.end(), name) != s.unreadableDataFiles.end();
}

}  // namespace

FileRead readDataFile(Files& files, State& s, const std::string& name,
                      const std::function<void(ItemReader&)>& readItems) {
    std::optional<std::string> content;
    try {
        content = files.readFile(name, dataFileByteCap);
    } catch (const PlatformError& error) {
        if (!isUnreadable(s, name)) s.unreadableDataFiles.push_back(name);
        return {FileFound::unreadable,
                FileProblem{"Cannot read " + name + ": " + error.reason() + "; using the defaults"}};
    }
    if (!content) return {FileFound::missing, std::nullopt};
    try {
        ItemReader reader(*content);
        readItems(reader);
        return {FileFound::complete, std::nullopt};
    } catch (const ItemReadError&) {
        // What readItems stored before the damaged item is not undone here; loadOrRewrite calls
        // prepareRewrite before it asks for the new text.
        return {FileFound::damaged, std::nullopt};
    }
}

FileOutcome replaceDataFile(Files& files, const State& s, const std::string& name, std::string_view content) {
    // Memory holds the defaults, not what that file holds.
    if (isUnreadable(s, name)) return FileProblem{"Cannot write " + name + ": it could not be read at start-up"};
    try {
        files.replaceFile(name, content);
        return std::nullopt;
    } catch (const PlatformError& error) {
        return FileProblem{writeFailureText(name, error)};
    }
}

LoadOutcome loadOrRewrite(Files& files, State& s, const std::string& name,
                          const std::function<void(ItemReader&)>& readItems,
                          const std::function<void()>& prepareRewrite, const std::function<std::string()>& fileText) {
    const FileRead first = readDataFile(files, s, name, readItems);
    if (first.found == FileFound::complete || first.found == FileFound::unreadable) return {first.found, first.problem};
    prepareRewrite();
    // fileText runs after prepareRewrite, so it sees the state that one left. An outcome that
    // holds a problem means the write failed.
    if (FileOutcome problem = replaceDataFile(files, s, name, fileText())) return {first.found, problem};
    // Once, not in a loop: a file that cannot be read back even after it was
    // written from memory (say it outgrew the byte cap) must not hang start-up.
    if (readDataFile(files, s, name, readItems).found != FileFound::complete)
        return {first.found, FileProblem{"Cannot read back " + name}};
    // The first finding is returned, so the caller can tell that the file was missing or damaged
    // although it reads as complete now.
    return {first.found, std::nullopt};
}

std::string writeFailureText(const std::string& name, const PlatformError& error) {
    return "Cannot write " + name + ": " + error.reason();
}

}  // namespace telomira
