"""A call the far end holds, on the real iaxmodem: in "Seconds After
Dialing" the number is answered by an IAX2 peer of the test's own, which
holds the call past the program's reply limit and then hangs up. iaxmodem
(spandsp's interpreter, without a data modem) says nothing when the call
is answered and takes nothing the program sends while it is up: neither
the "+++" escape nor ATH, whatever the guard times; only the far end's
hang-up ends the call, with NO CARRIER ("3"). The program may send nothing
but the escape and ATH meanwhile: no set-up line, no dial line; the late
NO CARRIER answers no set-up line; once the modem is on hook it is set up
again and the page goes out once more (the far end is busy then). When the
far end holds that call too, every attempt cut short is told (a
page-failed event, a log line) and the page goes out a third time.

Skipped (status 77) where iaxmodem is not installed or does not start."""

import json
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import faults_support as fs  # noqa: E402
import harness  # noqa: E402
import iax2_answerer  # noqa: E402
import iaxmodem_test as iax  # noqa: E402

# Message a second after dialing, S7 of 2 seconds, no retries: the reply
# limit of the dial line is 60 + 2 * S7 = 64 seconds.
SETTINGS = {2: '"5","0","1","2"', 9: "0,30,2,11", 10: "6,2,1,4"}
INIT = "ATV0E0X2M1L1S7=2S11=70"
DIAL = f"ATDT{fs.NUMBER};"
HOLD_SECONDS = 75
ESCAPE_OR_ATH = re.compile(r"^(\+\+\+)*ATH$")


def sent_between(entries, start, end):
    return [text for tag, text in entries[start:end] if tag == "<-"]


def answer_to(entries, index):
    """The items the modem sent after the program's line at index, up to the next."""
    reply = ""
    for tag, text in entries[index + 1:]:
        if tag == "<-":
            break
        reply += text
    return iax.items(reply)


class IaxModemHeldCall(unittest.TestCase):
    setUp = iax.IaxModem.setUp  # skips where iaxmodem cannot run

    def test_nothing_but_the_escape_goes_into_the_call_and_the_page_follows_its_end(self):
        session = iax.IaxSession(files=fs.data_files(fs.settings_lines(SETTINGS)))
        far_end = iax2_answerer.Iax2Answerer(lambda text: session.tap and session.tap.entry("**", text),
                                             HOLD_SECONDS)
        session.iax_server = f"127.0.0.1:{far_end.port}"
        try:
            with session as s:
                s.wait_until_initialised(0)
                s.keys("F5")
                s.wait_for_line_since(0, DIAL, timeout=30)
                s.wait_until(lambda: far_end.answered_at, 30, "the far end to answer")
                s.wait_until(lambda: far_end.hung_up_at, HOLD_SECONDS + 10, "the far end to hang up")
                s.wait_for_text("Giving Up after 0 retries", timeout=90)

                entries = s.modem_log()
                dialled = next(i for i, (tag, text) in enumerate(entries) if tag == "<-" and text == DIAL)
                # The first thing the modem says after the dial: the call's end.
                ended = next(i for i, (tag, text) in enumerate(entries)
                             if i > dialled and tag == "->" and iax.items(text))
                self.assertEqual(iax.items(entries[ended][1]), ["3"])
                in_call = sent_between(entries, dialled + 1, ended)
                self.assertTrue(in_call, "the program tried the escape")
                for line in in_call:
                    self.assertRegex(line, ESCAPE_OR_ATH)
                # Once the call is over: the set-up line, answered OK, then the page again.
                after = sent_between(entries, ended, len(entries))
                self.assertIn(INIT, after)
                for line in after[:after.index(INIT)]:
                    self.assertRegex(line, ESCAPE_OR_ATH)
                set_up = next(i for i in range(ended, len(entries)) if entries[i] == ("<-", INIT))
                self.assertEqual(answer_to(entries, set_up), ["0"])
                self.assertEqual(after[after.index(INIT) + 1:].count(DIAL), 1)
                self.assertEqual(far_end.called, [fs.NUMBER, fs.NUMBER], "two dials reached the network")

                screen = s.flat_screen()
                self.assertNotIn("rejected", screen)
                self.assertEqual(screen.count("Modem off line"), 1, s.screen())
                log = s.file_text("TL_LOG.DAT").splitlines()
                self.assertEqual(len(log), 2, log)
                self.assertTrue(log[0].endswith("Modem off Line ??? - Reinitializing"), log)
                self.assertRegex(log[1], r"\t \*Again\*\tGiving Up after 0 retries$")
        finally:
            far_end.close()

    def test_every_attempt_a_held_call_cuts_short_is_told_and_the_page_goes_out_again(self):
        session = iax.IaxSession(args=("FAST", "--events", "events.jsonl"),
                                 files=fs.data_files(fs.settings_lines(SETTINGS)))
        far_end = iax2_answerer.Iax2Answerer(lambda text: session.tap and session.tap.entry("**", text),
                                             HOLD_SECONDS, calls_held=2)
        session.iax_server = f"127.0.0.1:{far_end.port}"
        try:
            with session as s:
                s.wait_until_initialised(0)
                s.keys("F5")
                s.wait_until(lambda: far_end.hung_up_at and len(far_end.called) >= 2, 2 * HOLD_SECONDS + 120,
                             "the far end to hold two calls")
                s.wait_for_text("Giving Up after 0 retries", timeout=2 * HOLD_SECONDS + 60)
                self.assertEqual(far_end.called, [fs.NUMBER] * 3, "three dials reached the network")

                log = s.file_text("TL_LOG.DAT").splitlines()
                self.assertEqual(len(log), 3, log)
                self.assertTrue(log[0].endswith("Modem off Line ??? - Reinitializing"), log)
                self.assertRegex(log[1], r"\t \*Again\*\tModem off Line \?\?\? - Reinitializing$")
                self.assertRegex(log[2], r"\t \*Again\*\tGiving Up after 0 retries$")
                events = [json.loads(line) for line in s.file_text("events.jsonl").splitlines()]
                failed = [(e["dialled"], e["result"]) for e in events if e["event"] == "page-failed"]
                self.assertEqual(failed, [(fs.NUMBER, "Modem Fault: Will Page Again")] * 2
                                 + [(fs.NUMBER, "Giving Up after 0 retries")], failed)
                waiting = [e["waiting"] for e in events if e["event"] == "pages-waiting"]
                self.assertEqual(waiting[0], 0, "none waited at the start")
                self.assertEqual(waiting[-1], 0)
                self.assertNotIn(0, waiting[1:-1], "the page waited across both faults")
        finally:
            far_end.close()


if __name__ == "__main__":
    harness.main()
