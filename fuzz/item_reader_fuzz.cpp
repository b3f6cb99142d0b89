// Fuzzes the item reader of the data files. The first byte chooses the
// sequence of reads (text or number, and the number range); the rest is the
// file content. Every read must either move forward or fail without moving,
// a text written by the writer must read back as written, and a text longer
// than the reader's limit must be refused, never read back cut.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "store/item_file.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

void readAll(std::string_view content, std::uint8_t plan) {
    telomira::ItemReader reader(content);
    for (unsigned step = 0; !reader.atEnd(); ++step) {
        const std::size_t before = reader.position();
        const bool asNumber = (plan >> (step % 8)) & 1;
        try {
            if (asNumber) {
                const std::int64_t wide = std::numeric_limits<std::int64_t>::max();
                const std::int64_t bound = (plan & 0x80) ? wide : std::numeric_limits<std::int16_t>::max();
                const std::int64_t value = reader.readNumber(-bound - 1, bound);
                check(value >= -bound - 1 && value <= bound);
            } else {
                reader.readText();
            }
        } catch (const telomira::ItemReadError&) {
            check(reader.position() == before);
            try {
                reader.readText();  // a text can be read wherever an item is left...
            } catch (const telomira::ItemReadError&) {
                // ...unless it is too long: then the file is damaged there
                // and its load stops, with the position unmoved.
                check(reader.position() == before);
                return;
            }
        }
        check(reader.position() > before && reader.position() <= content.size());
    }
}

void roundTrip(std::string_view content) {
    telomira::ItemWriter writer;
    writer.text(content);
    writer.endLine();
    telomira::ItemReader reader(writer.content());
    if (content.size() > telomira::ItemReader::maxTextLength) {
        bool refused = false;
        try {
            reader.readText();
        } catch (const telomira::ItemReadError&) {
            refused = true;
        }
        check(refused && reader.position() == 0);
        return;
    }
    const std::string back = reader.readText();
    check(back.size() == content.size());
    for (std::size_t i = 0; i < back.size(); ++i) {
        const char c = content[i];
        check(c == '"' || c == '\r' || c == '\n' || back[i] == c);
    }
    check(reader.atEnd());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::string_view content(reinterpret_cast<const char*>(data) + 1, size - 1);
    readAll(content, data[0]);
    roundTrip(content);
    return 0;
}
