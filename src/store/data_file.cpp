#include "store/data_file.h"

#include <system_error>

#include "core/program.h"
#include "platform/platform_error.h"

namespace telomira {

bool readDataFile(Program& p, const std::string& name, const std::function<void(ItemReader&)>& readItems) {
    try {
        std::optional<std::string> content = p.platform.files.readFile(name, dataFileByteCap);
        if (!content) return false;
        ItemReader reader(*content);
        readItems(reader);
        return true;
    } catch (const ItemReadError&) {
        return false;
    } catch (const PlatformError&) {
        return false;
    }
}

FileOutcome replaceDataFile(Program& p, const std::string& name, std::string_view content) {
    try {
        p.platform.files.replaceFile(name, content);
        return std::nullopt;
    } catch (const PlatformError& error) {
        return FileProblem{writeFailureText(name, error)};
    }
}

FileOutcome loadOrRewrite(Program& p, const std::string& name, const std::function<void(ItemReader&)>& readItems,
                          const std::function<void()>& prepareRewrite, const std::function<std::string()>& fileText) {
    if (readDataFile(p, name, readItems)) return std::nullopt;
    prepareRewrite();
    if (FileOutcome problem = replaceDataFile(p, name, fileText())) return problem;
    // Once, not in a loop: a file that cannot be read back even after it was
    // written from memory (say it outgrew the byte cap) must not hang start-up.
    if (!readDataFile(p, name, readItems)) return FileProblem{"Cannot read back " + name};
    return std::nullopt;
}

std::string writeFailureText(const std::string& name, const PlatformError& error) {
    std::string reason = error.errorNumber() != 0 ? std::generic_category().message(error.errorNumber()) : error.what();
    return "Cannot write " + name + ": " + reason;
}

}  // namespace telomira
