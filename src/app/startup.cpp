#include "app/startup.h"

#include <algorithm>
#include <cctype>

#include "app/carry_out.h"
#include "app/key_handlers.h"
#include "app/modem_errors.h"
#include "app/monitor.h"
#include "app/station.h"
#include "calls/waiting_pages.h"
#include "core/events.h"
#include "store/numbers_file.h"
#include "store/reminders_file.h"
#include "store/settings_file.h"
#include "ui/file_notice.h"
#include "ui/frames.h"
#include "ui/menus.h"
#include "ui/phone_numbers_editor.h"
#include "ui/screens.h"
#include "ui/trap_handlers.h"

namespace telomira {
namespace {

bool asksForFastStart(std::string commandLine) {
    std::transform(commandLine.begin(), commandLine.end(), commandLine.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return commandLine.find("FAST") != std::string::npos;
}

}  // namespace

void loadPhoneNumbers(Station& station) {
    Program& p = station.program;
    // Until one complete read: the user enters the list (ESC brings the
    // editor back). A confirmed list that could not be written is used from
    // memory, since asking again could not get the file written either; so
    // is the empty list when the file exists but cannot be read, which the
    // editor's save must not write over.
    for (;;) {
        const FileRead read = readPhoneNumbers(p.platform.files, p.s);
        if (read.found == FileFound::complete) return;
        if (read.found == FileFound::unreadable) return showFileProblem(p, read.problem);
        // Nothing watches the line while the form waits for a person.
        emitEvent(p, plainEvent(EventName::numbersForm,
                                std::string(numbersFileName) +
                                    (read.found == FileFound::missing ? " missing (first start)" : " damaged")));
        if (!carryOut(station, editPhoneNumbers(p))) return;
    }
}

void prepareProgram(Station& station) {
    Program& p = station.program;
    State& s = p.s;
    Screen& screen = p.screen;

    colourCheck(p);
    // Sizing the arrays and giving every variable its default happened in
    // the reset before start-up.
    screen.setTextWindow(1);
    screen.clearWindow();
    installTrapHandlers(station);

    s.lineBreak = std::string(1, '\r');
    functionKeyTrapsOn(p);
    s.frameWidth = 78;
    buildFrameLines(s);
    fillMenuTexts(s);

    screen.setColours(Colour::black, Colour::black);
    screen.clearWindow();
    if (!asksForFastStart(p.platform.commandLine)) showTitleScreen(p);

    s.frameWidth = 20;
    s.windowHeight = 1;
    drawCentredWindow(p);
    screen.showCursor(false);
    writeAt(p, 14, 35, "Getting Files", Colour::yellow);

    showFileProblem(p, loadSettings(p.platform.files, p.s));
    loadPhoneNumbers(station);
    showFileProblem(p, loadReminders(p.platform.files, p.s));
    showFileProblem(p, loadPagesFromLastRun(station.line));
    s.startupDone = 1;
    s.beginDialDelay = beginDialDelayOf(s);
}

void startProgram(Station& station) {
    prepareProgram(station);
    checkModem(station);
    runMonitoring(station);
}

}  // namespace telomira
