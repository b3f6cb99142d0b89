#include "core/event_record.h"

#include <cstdio>

#include "platform/cp437.h"

namespace telomira {
namespace {

// A JSON string: quotes, backslashes and control bytes escaped, the rest
// as UTF-8.
std::string jsonString(const std::string& cp437) {
    std::string out = "\"";
    for (char c : cp437TextToUtf8(cp437)) {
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

void addField(std::string& json, const char* key, const std::string& text) {
    if (!text.empty()) json += std::string(",\"") + key + "\":" + jsonString(text);
}

void addField(std::string& json, const char* key, const std::optional<long>& number) {
    if (number) json += std::string(",\"") + key + "\":" + std::to_string(*number);
}

std::string numberText(const std::optional<long>& number) { return number ? std::to_string(*number) : std::string(); }

// An environment value cannot hold a NUL byte.
std::string environmentValue(const std::string& cp437) {
    std::string value = cp437TextToUtf8(cp437);
    std::erase(value, '\0');
    return value;
}

}  // namespace

std::string eventJsonLine(const Event& event) {
    std::string json = "{\"time\":" + jsonString(event.time);
    json += ",\"event\":" + jsonString(std::string(eventNameText(event.name)));
    addField(json, "call", event.callNumber);
    addField(json, "rings", event.rings);
    addField(json, "caller", event.caller);
    addField(json, "name", event.callerName);
    addField(json, "dialled", event.dialled);
    addField(json, "result", event.result);
    return json + "}\n";
}

std::vector<std::pair<std::string, std::string>> eventEnvironment(const Event& event) {
    return {
        {"TELOMIRA_EVENT", std::string(eventNameText(event.name))},
        {"TELOMIRA_TIME", environmentValue(event.time)},
        {"TELOMIRA_CALL", numberText(event.callNumber)},
        {"TELOMIRA_RINGS", numberText(event.rings)},
        {"TELOMIRA_CALLER", environmentValue(event.caller)},
        {"TELOMIRA_NAME", environmentValue(event.callerName)},
        {"TELOMIRA_DIALLED", environmentValue(event.dialled)},
        {"TELOMIRA_RESULT", environmentValue(event.result)},
    };
}

}  // namespace telomira
