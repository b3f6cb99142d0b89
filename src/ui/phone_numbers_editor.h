// The phone numbers editor (its own layout and cursor zones, not the form engine).
// afterPhoneNumbersFromMenu runs the steps after a return to the Set Up
// menu: the group-mode adjustment and the chain to the pick-up editor.
#pragma once

namespace telomira {

class Program;

void editPhoneNumbers(Program& p);
void afterPhoneNumbersFromMenu(Program& p);

}  // namespace telomira
