#include "store/numbers_file.h"

#include "core/program.h"

namespace telomira {
namespace {

// The load asks for this spelling and the save writes numbersFileName;
// names are matched without regard to case, so both are the one file.
constexpr const char* numbersReadName = "TL_Nmbrs.dat";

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

bool readPhoneNumbers(Program& p) {
    return readDataFile(p, numbersReadName, [&](ItemReader& reader) { readNumberItems(p.s, reader); });
}

FileOutcome savePhoneNumbers(Program& p) { return replaceDataFile(p, numbersFileName, numbersFileText(p.s)); }

}  // namespace telomira
