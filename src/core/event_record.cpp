/*
 * Renders one event as a JSON line or as a list of environment variables. Both turn the texts into
 * UTF-8 first, the caller's two through callerTextToUtf8 and the program's own through
 * cp437TextToUtf8. JSON then escapes what would break the string, while the environment form
 * passes the converted texts through printableText.
 */
#include "core/event_record.h"

#include <cstdio>

#include "core/caller_text.h"
#include "core/text_values.h"
#include "platform/cp437.h"

namespace telomira {
namespace {

// A JSON string of a UTF-8 text: quotes, backslashes and control bytes
// escaped.
std::string jsonString(const std::string& utf8) {
    std::string out = "\"";
    for (char c : utf8) {
        // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass for a control
        // byte; the unsigned value keeps it out of the escapes.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20 || byte == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

void addField(std::string& json, const char* key, const std::string& utf8) {
    // The comma comes first, so a field can be left out without a trace, but something must
    // already stand in the object.
    if (!utf8.empty()) json += std::string(",\"") + key + "\":" + jsonString(utf8);
}

void addField(std::string& json, const char* key, const std::optional<long>& number) {
    // Presence decides, not the value: a count of 0 is still written.
    if (number) json += std::string(",\"") + key + "\":" + std::to_string(*number);
}

std::string numberText(const std::optional<long>& number) { return number ? std::to_string(*number) : std::string(); }

// An environment value of a UTF-8 text: printable, so that a command that
// shows it (or logs it) shows no escape sequence, and without a NUL byte.
std::string environmentValue(const std::string& value) { return printableText(value); }

}  // namespace

std::string eventJsonLine(const Event& event) {
    // Time and event do not go through addField: they open the object, so the comma of a later
    // field has something before it, and they stay even when empty.
    std::string json = "{\"time\":" + jsonString(cp437TextToUtf8(event.time));
    json += ",\"event\":" + jsonString(std::string(eventNameText(event.name)));
    addField(json, "call", event.callNumber);
    addField(json, "rings", event.rings);
    addField(json, "caller", callerTextToUtf8(event.caller));
    addField(json, "name", callerTextToUtf8(event.callerName));
    addField(json, "dialled", cp437TextToUtf8(event.dialled));
    addField(json, "result", cp437TextToUtf8(event.result));
    addField(json, "waiting", event.waiting);
    addField(json, "decision", event.decision);
    addField(json, "rule", event.ruleLine);
    return json + "}\n";
}

std::vector<std::pair<std::string, std::string>> eventEnvironment(const Event& event) {
    return {
        {"TELOMIRA_EVENT", std::string(eventNameText(event.name))},
        {"TELOMIRA_TIME", environmentValue(cp437TextToUtf8(event.time))},
        {"TELOMIRA_CALL", numberText(event.callNumber)},
        {"TELOMIRA_RINGS", numberText(event.rings)},
        {"TELOMIRA_CALLER", environmentValue(callerTextToUtf8(event.caller))},
        {"TELOMIRA_NAME", environmentValue(callerTextToUtf8(event.callerName))},
        {"TELOMIRA_DIALLED", environmentValue(cp437TextToUtf8(event.dialled))},
        {"TELOMIRA_RESULT", environmentValue(cp437TextToUtf8(event.result))},
        {"TELOMIRA_DECISION", event.decision},
        {"TELOMIRA_RULE", numberText(event.ruleLine)},
    };
}

}  // namespace telomira
