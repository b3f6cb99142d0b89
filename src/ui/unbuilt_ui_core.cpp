// Placeholders until this area is built; the area's owner deletes this file.
#include <stdexcept>
#include "ui/menus.h"
#include "ui/screens.h"
#include "ui/form_engine.h"

namespace telomira {
// The thrown text names the function, so an exception that reaches a handler tells through what()
// which call was made. The parameters are unnamed because no body reads them.
void fillMenuTexts(State&) { throw std::logic_error("unbuilt: fillMenuTexts"); }
void installKeyTraps(Program&) { throw std::logic_error("unbuilt: installKeyTraps"); }
void drawMenuBar(Program&) { throw std::logic_error("unbuilt: drawMenuBar"); }
void returnToMainScreen(Program&) { throw std::logic_error("unbuilt: returnToMainScreen"); }
void functionKeyTrapsOff(Program&) { throw std::logic_error("unbuilt: functionKeyTrapsOff"); }
void functionKeyTrapsOn(Program&) { throw std::logic_error("unbuilt: functionKeyTrapsOn"); }
// The parameter list has to match the header's declaration: a different one would define another
// overload and leave the declared function without a body at link time.
void settingsMenu(Program&) { throw std::logic_error("unbuilt: settingsMenu"); }
void logFileMenu(Program&) { throw std::logic_error("unbuilt: logFileMenu"); }
void reminderMenu(Program&) { throw std::logic_error("unbuilt: reminderMenu"); }
void colourCheck(Program&) { throw std::logic_error("unbuilt: colourCheck"); }
void showTitleScreen(Program&) { throw std::logic_error("unbuilt: showTitleScreen"); }
void showAboutBox(Program&) { throw std::logic_error("unbuilt: showAboutBox"); }
void runExitSequence(Program&) { throw std::logic_error("unbuilt: runExitSequence"); }
// No return statement is needed in the stubs with a result, since the throw leaves before a value
// is due; callers never receive an empty list or a zero.
std::vector<int> loadForm(Program&, std::string_view) { throw std::logic_error("unbuilt: loadForm"); }
void drawField(Program&, int) { throw std::logic_error("unbuilt: drawField"); }
void drawFormFields(Program&) { throw std::logic_error("unbuilt: drawFormFields"); }
void drawMark(Program&) { throw std::logic_error("unbuilt: drawMark"); }
int readFieldMark(Program&, int) { throw std::logic_error("unbuilt: readFieldMark"); }
void toggleOptionMark(Program&) { throw std::logic_error("unbuilt: toggleOptionMark"); }
void toggleCheckMark(Program&) { throw std::logic_error("unbuilt: toggleCheckMark"); }
// readZoneKey calls this from an endless loop after placing and showing the cursor; the exception
// is what ends that loop here, with the cursor already moved.
void readFormKey(Program&) { throw std::logic_error("unbuilt: readFormKey"); }
void moveToPreviousRow(Program&) { throw std::logic_error("unbuilt: moveToPreviousRow"); }
void moveToNextRow(Program&) { throw std::logic_error("unbuilt: moveToNextRow"); }
void showFormError(Program&, std::string_view) { throw std::logic_error("unbuilt: showFormError"); }
std::string fieldText(Program&, int) { throw std::logic_error("unbuilt: fieldText"); }
void writeFieldValue(Program&, int, std::string_view) { throw std::logic_error("unbuilt: writeFieldValue"); }
void selectOption(Program&, std::initializer_list<int>) { throw std::logic_error("unbuilt: selectOption"); }
FieldExit editTextEntry(Program&) { throw std::logic_error("unbuilt: editTextEntry"); }
// The rules are taken by reference and not read, so what they hold makes no difference to the
// exception.
void runFormKeyLoop(Program&, const FormRules&) { throw std::logic_error("unbuilt: runFormKeyLoop"); }
}  // namespace telomira
