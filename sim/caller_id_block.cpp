/*
 * Turns caller-ID fields into the bytes for the emulator to send; the factories only fill fields,
 * and text() reads the shape flags when called, so they can be set afterwards.
 */
#include "sim/caller_id_block.h"

#include <utility>

namespace telomira {

CallerIdBlock CallerIdBlock::of(std::string date, std::string time, std::string number, std::string name) {
    CallerIdBlock block;
    block.date = std::move(date);
    block.time = std::move(time);
    block.number = std::move(number);
    block.name = std::move(name);
    return block;
}

CallerIdBlock CallerIdBlock::withheld(const std::string& marker) {
    CallerIdBlock block;
    block.number = marker;
    block.name = marker;
    return block;
}

std::string CallerIdBlock::text() const {
    // An empty date or time still gets its line here, with nothing after "="; the message is left
    // out.
    if (voiceModemShape) {
        const auto given = [](const std::string& value) { return value.empty() ? std::string("<NONE>") : value; };
        return "DATE=" + date + "\r\nTIME=" + time + "\r\nNAME=" + given(name) + "\r\nNMBR=" + given(number) +
               "\r\nANID=<NONE>\r\nUSER=<NONE>\r\nPASS=<NONE>\r\nCDID=<NONE>\r\nNDID=<NONE>\r\n";
    }
    const std::string equals = blanksAroundEquals ? " = " : "=";
    std::string out = "\r\n";
    const std::pair<const char*, const std::string*> lines[] = {
        {"DATE", &date}, {"TIME", &time}, {"NMBR", &number}, {"NAME", &name}, {"MESG", &message}};
    // withheld("P") gives "\r\nNMBR = P\r\nNAME = P\r\n"; with every field empty, a lone CR LF
    // remains.
    for (const auto& [tag, value] : lines)
        if (!value->empty()) out += tag + equals + *value + "\r\n";
    return out;
}

}  // namespace telomira
