"""The real program on the emulated line: a call that is paged, and a modem
that is lost and comes back on the same device path."""

import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402


def data_files():
    """The default settings with a 5-second begin-dial delay and a clean last
    exit, and one selected number."""
    settings = ['"1200","N","8","1"', '"5","0","5","15"', "1,2,2,1", '"3",3,"7","4815093/517/384"',
                '2,1,"TL_LOG.DAT",1,2', "0,0,1,2,1", '2,"COM2:","X2","70",""', "1,40,25,6,2",
                "3,30,2,11", "6,2,1,3"]
    numbers = ["2", '"5551234"', '"' + "Pat".ljust(18) + '"'] + ["1", '""', '""'] * 4 + ["1"]
    return {"TL_STNGS.dat": crlf(settings), "TL_NMBRS.DAT": crlf(numbers)}


def crlf(lines):
    return "".join(line + "\r\n" for line in lines)


class Call(unittest.TestCase):
    def test_call_is_paged(self):
        with harness.Session(files=data_files()) as s:
            s.wait_for_text("Waiting")
            s.wait_for_modem_line("ATV0E0")
            s.modem_command("ring 4")
            s.wait_for_text("Waiting to Dial", timeout=40)
            s.wait_for_modem_line("ATDT5551234@", timeout=30)
            s.wait_for_text("Call Sent Successfully", timeout=60)
            dial = [line for line in s.file_text("modem.log").splitlines() if "<- ATDT" in line]
            self.assertEqual(len(dial), 1, dial)
            # Call 1 at its time of day with its 4 rings, ended by "#".
            self.assertRegex(dial[0], r"<- ATDT5551234@1\*\d\d:\d\d\*4#;H0$")
            s.wait_for_modem_line("ATH")
            log = s.file_text("TL_LOG.DAT")
            self.assertIn("Call Sent Successfully", log)

    def test_lost_modem_comes_back_on_the_same_path(self):
        with harness.Session(files=data_files()) as s:
            s.wait_for_text("Waiting")
            s.wait_for_modem_line("ATV0E0")
            link = os.readlink(s.link)
            self.assertTrue(re.match(r"/dev/pts/\d+$", link), link)
            self.assertEqual(s.file_text("modem.log").count("<- ATV0E0"), 1)
            s.modem_command("lose")
            self.assertFalse(os.path.lexists(s.link))
            reply = s.modem_command("back")
            self.assertTrue(os.path.islink(s.link))
            self.assertIn(os.readlink(s.link), reply)
            # The program reopens the same path and initialises the new modem.
            s.wait_until(lambda: s.file_text("modem.log").count("<- ATV0E0") == 2, 30,
                         "the modem to be initialised again")


if __name__ == "__main__":
    harness.main()
