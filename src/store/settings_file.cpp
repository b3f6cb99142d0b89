#include "store/settings_file.h"

#include <array>
#include <variant>

#include "core/state.h"
#include "platform/platform.h"
#include "store/data_file.h"

namespace telomira {
namespace {

// One setting: the variable it lives in, and whether its line ends after it.
struct SettingItem {
    std::variant<std::string State::*, Int State::*, Long State::*> variable;
    bool endsLine = false;
};

// The 44 settings in file order, ten lines.
// clang-format off
const std::array<SettingItem, 44> settingItems{{
    {&State::baudRate}, {&State::parity}, {&State::dataBits}, {&State::stopBits, true},
    {&State::beginDialSeconds}, {&State::beginDialMinutes}, {&State::messageDelaySeconds},
    {&State::hangUpSeconds, true},
    {&State::sendPrivateCode}, {&State::sendCallNumber}, {&State::sendTimeOfCall}, {&State::sendPause, true},
    {&State::callNumberToneCode}, {&State::pauseSeconds}, {&State::ringCountToneCode}, {&State::privateCode, true},
    {&State::logEnabled}, {&State::reservedSetting}, {&State::logFileName}, {&State::logFileMode},
    {&State::reminderEnabled, true},
    {&State::rotationMode}, {&State::dialAllMode}, {&State::pickUpsPerCall}, {&State::pickUpMode},
    {&State::cleanExitFlag, true},
    {&State::comPortNumber}, {&State::comPort}, {&State::callProgressCode}, {&State::dialSpeed},
    {&State::customModemInit, true},
    {&State::markTimeTones}, {&State::maxDialCommandLength}, {&State::pickUpWindowSeconds},
    {&State::speakerLevel}, {&State::starAsDash, true},
    {&State::retryCount}, {&State::retryIntervalSeconds}, {&State::sendRingCount}, {&State::ringCountMode, true},
    {&State::callNumberMode}, {&State::terminateWithHash}, {&State::dialStartMode},
    {&State::messageStartMode, true},
}};
// clang-format on

void readSettingItems(State& s, ItemReader& reader) {
    for (const SettingItem& item : settingItems) {
        std::visit([&](auto member) { readItem(reader, s.*member); }, item.variable);
    }
}

}  // namespace

std::string settingsFileText(const State& s) {
    ItemWriter writer;
    for (const SettingItem& item : settingItems) {
        std::visit([&](auto member) { writeItem(writer, s.*member); }, item.variable);
        if (item.endsLine) writer.endLine();
    }
    return writer.content();
}

FileOutcome loadSettings(Files& files, State& s) {
    const LoadOutcome outcome = loadOrRewrite(
        files, s, settingsFileName, [&](ItemReader& reader) { readSettingItems(s, reader); }, [] {},
        [&] { return settingsFileText(s); });
    // A first start says nothing about how an earlier run ended. A file that
    // exists but could not be read does not tell either, but there was an
    // earlier run: its end is taken as unclean, as a page too many beats a
    // missed one.
    s.noExitRecord = outcome.found == FileFound::missing;
    return outcome.problem;
}

FileRead readSettingsFile(Files& files, State& s) {
    return readDataFile(files, s, settingsFileName, [&](ItemReader& reader) { readSettingItems(s, reader); });
}

FileOutcome saveSettings(Files& files, const State& s) {
    return replaceDataFile(files, s, settingsFileName, settingsFileText(s));
}

}  // namespace telomira
