#include "store/numbers_file.h"

#include "core/state.h"
#include "platform/platform.h"

namespace telomira {
namespace {

void readNumberItems(State& s, ItemReader& reader) {
    for (int i = 1; i <= 5; ++i) {
        readItem(reader, s.numberSelected[i]);
        readItem(reader, s.phoneNumbers[i][0]);
        readItem(reader, s.phoneNumbers[i][1]);
    }
    readItem(reader, s.numberSelected[0]);
}

}  // namespace

std::string numbersFileText(const State& s) {
    ItemWriter writer;
    for (int i = 1; i <= 5; ++i) {
        writeItemLine(writer, s.numberSelected[i]);
        writeItemLine(writer, s.phoneNumbers[i][0]);
        writeItemLine(writer, s.phoneNumbers[i][1]);
    }
    writeItemLine(writer, s.numberSelected[0]);
    return writer.content();
}

FileRead readPhoneNumbers(Files& files, State& s) {
    // The load and the save name the file alike, so that where several
    // spellings of it exist they read and write the same one.
    return readDataFile(files, s, numbersFileName, [&](ItemReader& reader) { readNumberItems(s, reader); });
}

FileOutcome savePhoneNumbers(Files& files, const State& s) {
    return replaceDataFile(files, s, numbersFileName, numbersFileText(s));
}

}  // namespace telomira
