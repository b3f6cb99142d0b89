// The definition data of the forms and the menu lists, one record per line
// in the item syntax. Four labels have no closing quote and run to the end of
// their line; one of them holds commas.
#include "ui/form_definitions.h"

namespace telomira {

// The first number is the field count, then each record gives type, row, column, width and label,
// the order loadForm reads. Types are 0 text entry, 1 check box, 2 option and 3 button.
// "0,9,33,16" is a text entry on row 9, 16 wide from column 33. The two buttons must come last
// with ENTER at the very end, because formConfirmed compares the current field with the count.
const std::string_view digitalMessageFormDefinition =
    "17\r\n"
    "1,9,15,1,\"Private Code\"\r\n"
    "0,9,33,16,\"\"\r\n"
    "1,11,15,1,\"Call Number\"\r\n"
    "2,11,36,1,\"Digital\"\r\n"
    "2,11,49,1,\"Tones - Code:\"\r\n"
    "0,11,66,1,\"\"\r\n"
    "1,13,15,1,\"Time of Call - (Digital Only)\r\n"
    "1,14,15,1,\"Pause in Seconds:\"\r\n"
    "0,14,36,1,\"\"\r\n"
    "1,16,15,1,\"Number of Rings\"\r\n"
    "2,16,36,1,\"Digital\"\r\n"
    "2,16,49,1,\"Tones - Code:\"\r\n"
    "0,16,66,1,\"\"\r\n"
    "1,18,15,1,\"Terminate with `#' (for Pager Service)\r\n"
    "1,19,15,1,\"Pager Service supports `*' as Dash\"\r\n"
    "3,21,40,0,\"ESC=CANCEL\"\r\n"
    "3,21,57,1,\"ENTER=OK\"\r\n";

// Field 6 has no label because field 7, on the same row, carries the words for both. The numbers
// after the last record are returned by loadForm as trailing numbers; drawDialTimingForm ignores
// them.
const std::string_view dialTimingFormDefinition =
    "13\r\n"
    "0,7,30,3,\"Mins.\"\r\n"
    "0,7,42,2,\"Secs.\"\r\n"
    "2,8,19,1,\"After Each Call\"\r\n"
    "2,8,41,1,\"After 1st Call (Queing)\"\r\n"
    "2,11,19,1,\"After 5 Seconds of Silence\"\r\n"
    "2,12,19,1,\"\"\r\n"
    "0,12,23,2,\"Seconds After Dialing\"\r\n"
    "2,13,19,1,\"Send Mark-Time Tones while Waiting\"\r\n"
    "0,15,37,2,\"retries\"\r\n"
    "0,15,50,3,\"seconds apart\"\r\n"
    "0,17,38,2,\"Seconds After Dialing (S7)\"\r\n"
    "3,19,40,0,\"ESC=CANCEL\"\r\n"
    "3,19,57,1,\"ENTER=OK\"\r\n"
    "9,14\r\n";

// The fields without a label get no text from drawField, so whatever explains them has to be drawn
// separately.
const std::string_view modemFormDefinition =
    "15\r\n"
    "2,7,25,1,\"Off\"\r\n"
    "2,7,34,1,\"Low\"\r\n"
    "2,7,43,1,\"Medium\"\r\n"
    "2,7,55,1,\"High\"\r\n"
    "2,9,25,1,\"COM 1\"\r\n"
    "2,9,36,1,\"COM 2\"\r\n"
    "0,11,23,5,\"\"\r\n"
    "0,11,38,1,\"\"\r\n"
    "0,11,52,1,\"\"\r\n"
    "0,11,66,1,\"\"\r\n"
    "0,15,52,2,\"\"\r\n"
    "0,17,50,3,\"\"\r\n"
    "0,19,22,31,\"\"\r\n"
    "3,21,40,0,\"ESC=CANCEL\"\r\n"
    "3,21,57,1,\"ENTER=OK\"\r\n"
    "12\r\n";

// The label of field 4 is unclosed and holds commas, so it must stay last on its line to be read
// as one text.
const std::string_view pickUpFormDefinition =
    "9\r\n"
    "2,9,17,1,\"Dial out for Every Call (Confirm Pick Up Call)\r\n"
    "2,11,17,1,\"Assume\"\r\n"
    "0,11,28,1,\"\"\r\n"
    "2,13,17,1,\"Use Pick Up Code - (1 ring, Hang Up, Call Back)\r\n"
    "2,15,17,1,\"Toll Saver Mode - Ignore Calls Less Than 4 Rings\"\r\n"
    "2,19,17,1,\"Dial Selected Numbers in Rotation\"\r\n"
    "2,21,17,1,\"Dial All Selected Numbers after Each Call\"\r\n"
    "3,23,40,0,\"ESC=CANCEL\"\r\n"
    "3,23,57,1,\"ENTER=OK\"\r\n"
    "16\r\n";

// One field besides the buttons, so moving up or down ends where it started. The four trailing
// numbers are as many as loadForm takes; a fifth would be dropped.
const std::string_view logPathFormDefinition =
    "3\r\n"
    "1,8,19,32,\"\"\r\n"
    "3,11,40,0,\"ESC=CANCEL\"\r\n"
    "3,11,57,1,\"ENTER=OK\"\r\n"
    "10,12,15,17\r\n";

// Texts only, without a count or positions, so loadForm cannot read it. The settings group is
// split over two literals but forms one line, as the first has no line end.
const std::string_view menuListDefinition =
    "\"F1-About\",\"F2-Set Up\",\"F3-Call Log\",\"F4-Reminder\",\"F5-Simulate Call\",\"F10-Quit\"\r\n"
    "\"Settings:\",\"F1-Phone Numbers\",\"F2-Call Pick Up Mode\",\"F3-Digital Message\",\"F4-Dial Timing\","
    "\"F5-Modem Settings\"\r\n"
    "\"Log File:\",\"F1-Set Path\",\"F2-Create New File:\",\"F3 Log File is:\"\r\n"
    "\"Reminder:\",\"F1-Set Times\",\"F2-Power Fail is:\",\"F3-Reminder is:\"\r\n";

}  // namespace telomira
