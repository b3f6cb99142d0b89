"""The real program on a line with caller ID: the block the modem sends
between the first and the second ring, or before the first as V.253 modems
do, is part of the call, so the call is counted once with all its rings and
paged, the caller stands beside its entry, and no off-line report appears."""

import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402
from call_test import data_files  # noqa: E402


# The block between the first and the second ring, and as a V.253 modem
# sends it: before the first RING, no blanks, tags the program does not use.
BLOCKS = [("ring 4 cid 5551234 SMITH, JOHN", r"NMBR = 5551234\r\nNAME = SMITH, JOHN\r\n"),
          ("ring 4 vcid 5551234 SMITH, JOHN", r"NAME=SMITH, JOHN\r\nNMBR=5551234\r\nANID=<NONE>\r\n")]


class CallerId(unittest.TestCase):
    def test_call_with_caller_id_is_one_call_with_all_its_rings(self):
        for command, block in BLOCKS:
            with self.subTest(command), harness.Session(files=data_files()) as s:
                s.wait_for_text("Waiting")
                s.wait_for_modem_line("ATV0E0")
                # The name holds a comma, which ends an item on the modem channel.
                s.modem_command(command)
                screen = s.wait_for_text("Call Sent Successfully", timeout=90)
                sent = s.file_text("modem.log")
                self.assertIn(block, sent)
                self.assertNotIn("off line", screen)
                # One entry: call 1 with its 4 rings, paged, the caller beside
                # it; then the next "Waiting".
                self.assertRegex(screen, r"\n +1 +\d?\d:\d\d [AP]M +4 +Call Sent Successfully +5551234")
                self.assertRegex(screen, r"\n +2 +\d?\d:\d\d [AP]M +Waiting")
                dial = [line for line in sent.splitlines() if "<- ATDT" in line]
                self.assertEqual(len(dial), 1, dial)
                self.assertRegex(dial[0], r"<- ATDT5551234@1\*\d\d:\d\d\*4#;H0$")
                self.assertEqual(sent.count("<- ATV0E0"), 1, "the modem was initialised again")
                log = s.file_text("TL_LOG.DAT").splitlines()
                self.assertEqual(len(log), 1, log)
                self.assertTrue(re.search(r"\t 1 \t\d\d:\d\d\t 4 \tCall Sent Successfully", log[0]), log)


if __name__ == "__main__":
    harness.main()
