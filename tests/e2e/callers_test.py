"""The real program with --callers on a line with caller ID: an ignored
caller ends "Caller Ignored" and is not paged, the user's own phone is the
pick-up call (its number written with blanks), an unlisted caller is paged
as before, its event saying no rule decided it, a caller a hangup rule
names is answered (ATH1) and hung up on (ATH); a bad line is told
and the rest applies; SIGUSR1 has the file read again and leaves the
program running."""

import json
import os
import re
import signal
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from call_test import data_files  # noqa: E402

ARGS = ("FAST", "--callers", "callers.txt", "--events", "events.jsonl")


def files():
    found = data_files()
    found["callers.txt"] = ("ignore 800*      # toll free\npickup (555) 9876  # my mobile\nblok 900*\n"
                            "hangup 900*\n")
    return found


class Callers(unittest.TestCase):
    def events(self, s, name):
        return [e for e in map(json.loads, s.file_text("events.jsonl").splitlines()) if e["event"] == name]

    def dial_lines(self, s):
        return [line for line in s.file_text("modem.log").splitlines() if "<- ATDT" in line]

    def test_each_caller_gets_its_rule_and_sigusr1_rereads_the_file(self):
        with harness.Session(args=ARGS, files=files()) as s:
            s.wait_for_text('Callers file line 3: "blok" is not ignore, pickup, page, always or hangup')
            s.wait_for_text("Waiting")
            s.wait_for_modem_line("ATV0E0")

            s.modem_command("ring 2 cid 8005550000 TOLL FREE")
            s.wait_for_text("Caller Ignored", timeout=40)
            s.modem_command("ring 2 cid 5559876 ME")
            s.wait_for_text("Pick Up Call Detected", timeout=40)
            s.modem_command("ring 2 cid 5551234 SMITH, JOHN")
            screen = s.wait_for_text("Call Sent Successfully", timeout=60)
            self.assertRegex(screen, r"\n +1 +\d?\d:\d\d [AP]M +2 +Caller Ignored +8005550000")
            self.assertRegex(screen, r"\n +2 +\d?\d:\d\d [AP]M +2 +Pick Up Call Detected +5559876")
            self.assertRegex(screen, r"\n +2 +\d?\d:\d\d [AP]M +2 +Call Sent Successfully +5551234")
            dial = self.dial_lines(s)
            self.assertEqual(len(dial), 1, dial)
            self.assertRegex(dial[0], r"<- ATDT5551234@2\*\d\d:\d\d\*2#;H0$")

            s.modem_command("ring 4 cid 9005550000 SALES")
            screen = s.wait_for_text("Caller Hung Up On", timeout=40)
            self.assertRegex(screen, r"\n +3 +\d?\d:\d\d [AP]M +1 +Caller Hung Up On +9005550000")
            # The entry is closed once the hang-up is confirmed.
            sent = [line.split("<- ", 1)[1] for line in s.file_text("modem.log").splitlines() if "<- " in line]
            self.assertEqual(sent[-2:], ["ATH1", "ATH"])
            calls = [(e["caller"], e.get("decision"), e.get("rule")) for e in self.events(s, "call")]
            self.assertEqual(calls, [("8005550000", "ignore", 1), ("5559876", "pickup", 2),
                                     ("5551234", "unmatched", None), ("9005550000", "hangup", 4)])

            # A new file by rename, then SIGUSR1: read at once, the program runs on.
            with open(s.path("callers.new"), "w") as f:
                f.write("ignore *\n")
            os.rename(s.path("callers.new"), s.path("callers.txt"))
            os.kill(s.program_pid, signal.SIGUSR1)
            s.wait_until(lambda: [e["result"] for e in self.events(s, "callers-file")][-1:] == ["1 rule in force"],
                         15, "the file read again")
            self.assertFalse(s.program_ended())
            s.modem_command("ring 2 cid 5551234 SMITH, JOHN")
            s.wait_until(lambda: len(self.events(s, "call")) == 5, 40, "the fifth call")
            s.wait_until(lambda: re.search(r"\n +4 +\d?\d:\d\d [AP]M +2 +Caller Ignored +5551234", s.screen()),
                         40, "the fifth call ignored")
            self.assertEqual(len(self.dial_lines(s)), 1)
            self.assertEqual(self.events(s, "call")[-1].get("decision"), "ignore")


if __name__ == "__main__":
    harness.main()
