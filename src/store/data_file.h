// What the three data files share: reading a whole file into the state with
// the item reader (the error-trap window of a data file read), replacing a
// file with the text built from memory, and the outcome of a write that
// failed. A failed write never stops the program or waits for a key (saves
// also run unattended, as in the power-failure test): the values in memory
// stay, and the caller is handed a FileProblem to show (ui/file_notice.h).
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

class Program;
class PlatformError;

// The data files are a few hundred bytes; a larger file is read only this far.
inline constexpr std::size_t dataFileByteCap = 64 * 1024;

// A data file that could not be written, or not read back after its repair:
// what the user is to be told ("Cannot write NAME: reason").
struct FileProblem {
    std::string message;
};
// What a save or a load leaves to tell: nothing when all went well.
using FileOutcome = std::optional<FileProblem>;

// Reads the file and hands its content to readItems. True after a complete
// read; false when the file is missing, cannot be read, or readItems ran out
// of items or met a bad one (items read before that keep their values).
bool readDataFile(Program& p, const std::string& name, const std::function<void(ItemReader&)>& readItems);
// Replaces the file; a failure comes back as the problem to show.
[[nodiscard]] FileOutcome replaceDataFile(Program& p, const std::string& name, std::string_view content);
// The settings and reminders load: a file that cannot be read completely is
// written from memory (after prepareRewrite) and read once more. A failed
// write, or a file that still does not read back, leaves the values in
// memory as they are and comes back as the problem to show.
[[nodiscard]] FileOutcome loadOrRewrite(Program& p, const std::string& name,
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
