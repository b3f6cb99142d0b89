"""Caller ID from a real modem: iaxmodem (spandsp's V.250 interpreter, with
+VCID=1) rung by an IAX2 caller of the test's own whose NEW frame carries a
calling name, and a calling number or none. The modem sends its block as
real modems do, before the first RING, "TAG=value" without blanks, with tags
the program does not use and "<NONE>" values. The call is counted with its
rings, the caller (its number, or its name when no number came) stands
beside its entry, a number goes into the page (--page-caller-id) and the
call event carries the number as `caller` and the name as UTF-8, whether it
came as Latin-1 (a telephone network) or as UTF-8 (a VoIP network); no
off-line recovery. A caller a hangup rule of --callers names sees its call
answered (ATH1) as soon as its number came, held a moment and ended (ATH):
no page, "Caller Hung Up On".

Skipped (status 77) where iaxmodem is not installed or does not start."""

import json
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import faults_support as fs  # noqa: E402
import harness  # noqa: E402
import iax2_caller  # noqa: E402
import iaxmodem_test as iax  # noqa: E402

NAME = "M\u00dcLLER Jos\u00e9"
RINGS = 3
# No retries: without a pager service the page ends at once.
SETTINGS = {9: "0,30,2,11"}


def program_lines(session):
    """The lines the program sent to the modem, in order."""
    return [text for tag, text in session.modem_log() if tag == "<-"]


def sent_items(session):
    """The items the modem sent to the program, in order."""
    return iax.items("".join(text for tag, text in session.modem_log() if tag == "->"))


class IaxModemCallerId(unittest.TestCase):
    setUp = iax.IaxModem.setUp  # skips where iaxmodem cannot run

    def test_a_call_with_caller_id_is_counted_shown_paged_and_reported(self):
        cases = [
            # what, the number sent (None: none), the name's bytes, beside the entry, the event's caller fields
            ("a number and a Latin-1 name", "5559876", NAME.encode("latin-1"), "5559876",
             f'"caller":"5559876","name":"{NAME}"'),
            ("a UTF-8 name and no number", None, NAME.encode("utf-8"), NAME, f'"name":"{NAME}"'),
        ]
        for what, number, name, beside, fields in cases:
            with self.subTest(what):
                self.check_call(number, name, beside, fields)

    def check_call(self, number, name, beside, fields):
        args = ("FAST", "--page-caller-id", "--events", "events.jsonl")
        with iax.IaxSession(args=args, files=fs.data_files(fs.settings_lines(SETTINGS))) as s:
            s.wait_until_initialised(0)
            self.assertEqual(s.tap.query("AT+VCID=1"), ["0"])
            caller = iax2_caller.Iax2Caller(s.port, lambda text: s.tap.entry("**", text), number, name)
            try:
                caller.call()
                caller.wait_for("RINGING", 10)
                s.wait_until(lambda: sent_items(s).count("2") >= RINGS, 30, f"{RINGS} rings")
            finally:
                caller.hang_up()
                caller.close()

            # What iaxmodem sent: the block, then the first RING right after it.
            sent = sent_items(s)
            start = next(i for i, item in enumerate(sent) if item.startswith("DATE="))
            self.assertNotIn("2", sent[:start], "a RING before the block")
            block = sent[start:sent.index("2", start)]
            self.assertEqual([item.split("=")[0] for item in block],
                             ["DATE", "TIME", "NAME", "NMBR", "ANID", "USER", "PASS", "CDID", "NDID"])
            self.assertIn(f"NMBR={number or '<NONE>'}", block)
            self.assertTrue(block[2].startswith("NAME=M"), block)  # the log's encoding is the locale's
            self.assertIn("ANID=<NONE>", block)

            # Counted with its rings, the caller beside the entry from column 64.
            def entry_with_caller():
                rows = s.screen().split("\n")[7:24]
                return [row for row in rows if re.match(rf"^ +1 +\d?\d:\d\d [AP]M +{RINGS} ", row)
                        and row[63:].strip() == beside]
            s.wait_until(entry_with_caller, 30, f"call 1 with {RINGS} rings and {beside} beside it")

            # Paged with the caller's digits right after the call number, where a number came.
            dial = s.wait_for_line_since(0, "ATDT", timeout=30)
            caller_part = rf"{number}\*" if number else ""
            self.assertRegex(dial, rf"^ATDT{fs.NUMBER}@1\*{caller_part}\d\d:\d\d\*{RINGS}#;H0$")
            with open(s.path("events.jsonl"), encoding="utf-8") as f:
                events = f.read()
            self.assertIn(f'"event":"call","call":1,"rings":{RINGS},{fields}}}', events)

            s.wait_for_text("Giving Up after 0 retries", timeout=120)
            log = s.file_text("TL_LOG.DAT").splitlines()
            self.assertEqual(len(log), 1, log)
            self.assertRegex(log[0], rf"\t 1 \t\d\d:\d\d\t {RINGS} \t")
            self.assertNotIn("off line", s.screen())
            self.assertEqual(sum(line.startswith("ATV0E0") for line in s.received_lines()), 1,
                             "the modem was initialised again")

    def test_a_caller_a_hangup_rule_names_sees_its_call_answered_and_ended(self):
        files = fs.data_files(fs.settings_lines(SETTINGS))
        files["callers.txt"] = "hangup 555*\n"
        args = ("FAST", "--callers", "callers.txt", "--events", "events.jsonl")
        with iax.IaxSession(args=args, files=files) as s:
            s.wait_until_initialised(0)
            self.assertEqual(s.tap.query("AT+VCID=1"), ["0"])
            mark = len(program_lines(s))
            caller = iax2_caller.Iax2Caller(s.port, lambda text: s.tap.entry("**", text), "5559876", b"SALES")
            try:
                caller.call()
                caller.wait_for("ANSWER", 20)
                caller.wait_for("HANGUP", 20)
                screen = s.wait_for_text("Caller Hung Up On", timeout=30)
            finally:
                if "HANGUP" not in caller.received:
                    caller.hang_up()
                caller.close()

            # The caller's side: answered, held a moment, ended by the modem.
            answered = caller.received_at[caller.received.index("ANSWER")]
            ended = caller.received_at[caller.received.index("HANGUP")]
            self.assertGreaterEqual(ended - answered, 1.9)
            # The program's side: ATH1, then ATH, each answered OK; no page.
            self.assertEqual(program_lines(s)[mark:], ["ATH1", "ATH"])
            self.assertEqual(iax.items(s.reply_to(re.compile("^ATH1$"))), ["0"])
            self.assertEqual(iax.items(s.reply_to(re.compile("^ATH$"))), ["0"])
            # The RING iaxmodem sends with its block is counted when it came with it.
            self.assertRegex(screen, r"\n +1 +\d?\d:\d\d [AP]M +[01] +Caller Hung Up On +5559876")
            log = s.file_text("TL_LOG.DAT").splitlines()
            self.assertEqual(len(log), 1, log)
            self.assertRegex(log[0], r"\t 1 \t\d\d:\d\d\t [01] \tCaller Hung Up On$")
            with open(s.path("events.jsonl"), encoding="utf-8") as f:
                calls = [json.loads(line) for line in f if '"event":"call"' in line]
            self.assertEqual([(c["caller"], c["name"], c["decision"], c["rule"]) for c in calls],
                             [("5559876", "SALES", "hangup", 1)])
            s.wait_until(lambda: s.last_entry().endswith("Waiting"), 30, "the next Waiting entry")
            self.assertNotIn("off line", s.screen())


if __name__ == "__main__":
    harness.main()
