"""The real program left alone: a modem that appears only after the start,
a pseudo-terminal number that another terminal takes after the modem's was
lost, and a page that a modem fault interrupted. Nobody presses a key.

The scenarios wait for the program's own time limits, so they run side by
side (each in its own session); every test method reports one scenario.
The test opens no pseudo-terminal it did not make itself."""

import errno
import fcntl
import os
import sys
import termios
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import faults_support as fs  # noqa: E402
import harness  # noqa: E402

OFF_LINE = "Modem off line??? - Reinitializing"
NOT_RESPONDING = "The Modem is not responding!"
# The dialog checks again by itself after 30 seconds; with the restart and
# the check that follows, a modem is found well within this.
FOUND_WITHIN = 75
# Enough pseudo-terminals to fill the lower free numbers on the way to the
# one wanted.
MOST_PTYS_TAKEN = 64


def modem_appears_later(t):
    with fs.FaultSession(files=fs.data_files(), modem_at_start=False) as s:
        s.wait_for_text(NOT_RESPONDING, timeout=20)
        wait_for_words(s, f"serial device {s.link}: No such file or directory", timeout=5)
        s.start_modem()
        s.wait_until_initialised(0, timeout=FOUND_WITHIN)
        t.assertEqual(s.received_lines()[0], "ATV0")
        t.assertNotIn(NOT_RESPONDING, s.screen())
        fs.call_is_paged(s, s.mark())


def words_shown(session):
    """The words on the screen in order, one blank between them, so that a
    text the program broke into rows is found whole."""
    return " ".join(session.screen().split())


def wait_for_words(session, text, timeout):
    session.wait_until(lambda: text in words_shown(session), timeout, f"{text!r} on the screen")


def take_pty_number(path):
    """Makes pseudo-terminals until one is at path (numbers are given
    lowest first). Returns (master, slave, others), or None when another
    program took the number first; every descriptor is the caller's."""
    others = []
    for _ in range(MOST_PTYS_TAKEN):
        master, slave = os.openpty()
        if os.ttyname(slave) == path:
            return master, slave, others
        others += [master, slave]
        if os.path.exists(path):
            break
    for fd in others:
        os.close(fd)
    return None


def nothing_written(master):
    flags = fcntl.fcntl(master, fcntl.F_GETFL)
    fcntl.fcntl(master, fcntl.F_SETFL, flags | os.O_NONBLOCK)
    try:
        return os.read(master, 4096) == b""
    except OSError as problem:
        if problem.errno == errno.EAGAIN:
            return True
        raise


def another_terminal_takes_the_number(t):
    with fs.FaultSession(files=fs.data_files()) as s:
        s.wait_until_initialised(0)
        number = s.slave_path
        # The emulator ends without a word: its pseudo-terminal goes, the
        # link to it stays.
        s.modem.kill()
        s.modem.wait()
        s.modem.stdout.close()
        s.modem = None
        s.wait_for_flat_text(OFF_LINE, timeout=20)
        s.wait_until(lambda: not os.path.exists(number), 20, f"{number} to be given back")
        taken = take_pty_number(number)
        if taken is None:
            t.skipTest(f"another program took {number} first")
        master, slave, others = taken
        try:
            settings = termios.tcgetattr(slave)
            wait_for_words(s, f"Waiting for a new pseudo-terminal on {s.link}: "
                              "the link still leads to the lost pseudo-terminal", timeout=20)
            t.assertTrue(nothing_written(master))

            # A new emulator on the same link is the modem again.
            mark = s.mark()
            s.start_modem()
            s.wait_until_initialised(mark, timeout=30)
            fs.call_is_paged(s, mark)
            t.assertTrue(nothing_written(master), "the other terminal got nothing all along")
            t.assertEqual(termios.tcgetattr(slave), settings, "and its settings are as they were")
        finally:
            for fd in [master, slave, *others]:
                os.close(fd)


def paged_again_after_a_fault(t):
    with fs.FaultSession(files=fs.data_files(fs.settings_lines(fs.QUICK_DIAL))) as s:
        s.wait_until_initialised(0)
        s.modem_command("result lost")
        mark = s.mark()
        s.modem_command("ring 2")
        first = s.wait_for_line_since(mark, "ATDT" + fs.NUMBER, timeout=45)
        s.wait_for_flat_text(OFF_LINE, timeout=20)

        mark = s.mark()
        s.modem_command("back")
        # The modem lost during a dial may be in its call: it is hung up
        # (the escape twice, then ATH) before the set-up line goes.
        s.wait_for_line_since(mark, "ATV0E0", timeout=30)
        again = s.wait_for_line_since(mark, "ATDT" + fs.NUMBER, timeout=30)
        t.assertEqual(again, first, "the same message once more")
        screen = s.wait_for_text("Call Sent Successfully", timeout=40)
        t.assertIn("*Again*", screen)
        lines = s.file_text("TL_LOG.DAT").split("\r\n")
        t.assertTrue(lines[0].endswith("\t 2 \tModem off Line ??? - Reinitializing"), lines)
        t.assertTrue(lines[1].endswith("\t *Again*\tCall Sent Successfully   "), lines)


class Unattended(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.runs = fs.SideBySide({
            "modem appears later": modem_appears_later,
            "another terminal takes the number": another_terminal_takes_the_number,
            "paged again after a fault": paged_again_after_a_fault,
        })

    def test_modem_appears_after_the_start(self):
        self.runs.outcome("modem appears later")

    def test_another_terminal_on_the_lost_number_gets_nothing(self):
        self.runs.outcome("another terminal takes the number")

    def test_a_page_cut_by_a_modem_fault_is_sent_again(self):
        self.runs.outcome("paged again after a fault")


if __name__ == "__main__":
    harness.main()
