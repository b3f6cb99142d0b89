// What the three data files share: reading a whole file into the state with
// the item reader (the error-trap window of a data file read), replacing a
// file with the text built from memory, and the outcome of a write that
// failed. A failed write never stops the program or waits for a key (saves
// also run unattended, as in the power-failure test): the values in memory
// stay, and the caller is handed a FileProblem to show (ui/file_notice.h).
//
// A file that is missing, or whose items run out or do not fit, is repaired
// from memory. A file that exists but cannot be read at all (permission
// denied, an I/O error, not a regular file) is not damaged: the program runs
// on the defaults in memory and never writes over that file in this run.
#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "store/item_file.h"

namespace telomira {

class Files;
class PlatformError;
struct State;

// The data files are a few hundred bytes; a larger file is read only this far.
inline constexpr std::size_t dataFileByteCap = 64 * 1024;

// A data file that could not be written, or not read back after its repair:
// what the user is to be told ("Cannot write NAME: reason").
struct FileProblem {
    std::string message;
};
// What a save or a load leaves to tell: nothing when all went well.
using FileOutcome = std::optional<FileProblem>;

// What a read of a data file found.
enum class FileFound {
    complete,    // every item was read
    missing,     // there is no such file
    damaged,     // its items ran out or one did not fit; those read before keep their values
    unreadable,  // it exists but cannot be read; nothing was read from it
};

struct FileRead {
    FileFound found = FileFound::missing;
    // For an unreadable file: what to tell, with the name and the reason.
    FileOutcome problem;
};

// Reads the file and hands its content to readItems. An unreadable file is
// kept from being written over for the rest of the run.
[[nodiscard]] FileRead readDataFile(Files& files, State& s, const std::string& name,
                                    const std::function<void(ItemReader&)>& readItems);
// Replaces the file; a failure (or a file that could not be read at
// start-up, which is never written over) comes back as the problem to show.
[[nodiscard]] FileOutcome replaceDataFile(Files& files, const State& s, const std::string& name,
                                          std::string_view content);

// The settings and reminders load: a missing or damaged file is written
// from memory (after prepareRewrite) and read once more. A failed write, or
// a file that still does not read back, leaves the values in memory as they
// are and comes back as the problem to show; so does an unreadable file,
// which is left alone.
struct LoadOutcome {
    FileFound found = FileFound::complete;  // what the first read found
    FileOutcome problem;
};
[[nodiscard]] LoadOutcome loadOrRewrite(Files& files, State& s, const std::string& name,
                                        const std::function<void(ItemReader&)>& readItems,
                                        const std::function<void()>& prepareRewrite,
                                        const std::function<std::string()>& fileText);

// "Cannot write NAME: reason", the reason from the error number when it has one.
std::string writeFailureText(const std::string& name, const PlatformError& error);

// One item into a variable of the state: texts as texts, numbers within the
// range of the variable's integer type.
template <class T>
void readItem(ItemReader& reader, T& target) {
    if constexpr (std::is_same_v<T, std::string>) {
        target = reader.readText();
    } else {
        target = static_cast<T>(reader.readNumber(std::numeric_limits<T>::min(), std::numeric_limits<T>::max()));
    }
}

template <class T>
void writeItem(ItemWriter& writer, const T& value) {
    if constexpr (std::is_same_v<T, std::string>) {
        writer.text(value);
    } else {
        writer.number(value);
    }
}

// The numbers and reminders files hold one item per line.
template <class T>
void writeItemLine(ItemWriter& writer, const T& value) {
    writeItem(writer, value);
    writer.endLine();
}

}  // namespace telomira
