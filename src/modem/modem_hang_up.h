// Hanging up, confirmed. A modem in a call's data mode sends every command
// line on to the far end, so a line that may be online gets only the escape
// and ATH, and a hang-up counts only when the modem confirms it: ATH
// answered (OK, or NO CARRIER with or without OK) or, where the port
// reports it, the carrier (DCD) falling. A modem that does not confirm
// gets the escape once more, then DTR dropped for a moment (a modem at
// &D2 hangs up on that) and the set-up lines again before the next dial;
// until it confirms, no dial line and no set-up line goes out.
#pragma once

namespace telomira {

class Modem;
class ModemReports;

// "ATH", its answer, the pause, then the replies waiting discarded (a call
// that rings after them is kept for the ring counter). A modem that may be
// online, or does not answer the ATH, is put on hook as by
// leaveDataConnection. True when the modem confirmed it is on hook.
bool hangUpModem(Modem& m);
// Puts a line that may be in a data connection on hook. The escape keeps
// the guard time on both sides: nothing goes to the modem for the guard
// time and a margin before "+++" and after it; what the far end sends
// meanwhile is read and discarded. ATH follows the modem's OK, a NO
// CARRIER (the call ended), or a carrier the port reports down; with none
// of them the modem is still online and the escape is tried once more.
// Then DTR is dropped for a moment, and ATH goes out as the last means (a
// port without modem-control lines cannot drop DTR). True when confirmed.
// modemLine and modemRawLine keep the reply that led here.
bool leaveDataConnection(Modem& m);
// A modem not confirmed on hook is hung up now; one that still does not
// confirm is a ModemFailure, so nothing is sent to it while it may be in a
// call.
void confirmOnHook(Modem& m);
// Before a dial and at the loop start: confirmOnHook, then the set-up lines
// again when DTR was dropped or they were put off.
void makeModemReady(Modem& m, ModemReports& reports);
// The set-up lines now; while the modem is off hook (a form confirmed while
// a dial waits for its result) they are put off until makeModemReady.
void initialiseWhenOnHook(Modem& m, ModemReports& reports);

}  // namespace telomira
