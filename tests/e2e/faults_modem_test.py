"""The real program against a modem that misbehaves: a device that goes away
(while waiting, while rings are counted, while a dial result is awaited) and
comes back, a modem that falls silent before a dial, one that babbles
without end, and a line that garbles what the modem sends. The program must
recover by its own time limits, never spin, and keep its memory bounded.

The scenarios mostly wait for those time limits, so they run side by side
(each in its own session); every test method reports one scenario."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import faults_support as fs  # noqa: E402
import harness  # noqa: E402

OFF_LINE = "Modem off line??? - Reinitializing"
NOT_RESPONDING = "The Modem is not responding!"
# An idle program wakes for the clock and for the reopen attempts every two
# seconds; a busy loop would take the whole of a CPU.
MOST_IDLE_CPU_SHARE = 0.03


def log_lines_complete(t, session):
    """Every line of the call log ends with CR LF and holds five fields."""
    text = session.file_text("TL_LOG.DAT")
    t.assertTrue(text.endswith("\r\n"), repr(text[-200:]))
    for line in text[:-2].split("\r\n"):
        t.assertEqual(len(line.split("\t")), 5, repr(line))


def lost_and_back(bring_about):
    """The device goes away at the moment bring_about(session) leads to, and
    comes back on the same path."""
    def scenario(t):
        with fs.FaultSession(files=fs.data_files()) as s:
            s.wait_until_initialised(0)
            bring_about(s)
            s.modem_command("lose")
            screen = s.wait_for_flat_text(OFF_LINE, timeout=20)
            t.assertIn("Modem failure:", screen)
            share = s.cpu_share(5)
            t.assertLess(share, MOST_IDLE_CPU_SHARE, f"CPU share {share:.3f} while the device is gone")
            t.assertFalse(s.program_ended())

            mark = s.mark()
            s.modem_command("back")
            s.wait_until_initialised(mark)
            fs.call_is_paged(s, mark)
            # One report for the whole time the device was away.
            t.assertEqual(s.file_text("TL_LOG.DAT").count("Modem off Line ??? - Reinitializing"), 1)
            log_lines_complete(t, s)
    return scenario


def while_waiting(s):
    pass


def while_counting_rings(s):
    s.modem_command("ring 4")
    s.wait_for_text("Checking")


def while_awaiting_a_dial_result(s):
    # The modem takes the dial line and then says nothing.
    s.modem_command("result silent")
    mark = s.mark()
    s.keys("F5")
    s.wait_for_line_since(mark, "ATDT", timeout=20)


def silent_before_a_dial(t):
    # S7 of 1 second: a dial reply may take a minute plus twice that.
    settings = fs.settings_lines({2: '"5","0","5","1"'})
    with fs.FaultSession(files=fs.data_files(settings)) as s:
        s.wait_until_initialised(0)
        s.modem_command("silent on")
        mark = s.mark()
        s.keys("F5")
        s.wait_for_line_since(mark, "ATDT", timeout=20)
        s.wait_for_text("Dialing")
        share = s.cpu_share(10)
        t.assertLess(share, MOST_IDLE_CPU_SHARE, f"CPU share {share:.3f} while the modem is silent")
        screen = s.wait_for_flat_text(OFF_LINE, timeout=75)
        t.assertIn("the modem did not answer", screen)
        # The entry keeps within its row: the text takes the place of "Dialing...".
        rows = s.screen().split("\n")
        t.assertTrue(any(OFF_LINE in row and "Dialing" not in row for row in rows), rows)
        # A modem silent since a dial may still be in its call: the recovery
        # hangs up again and again (the escape, then ATH), without a second
        # report, and sends no set-up line until the modem confirms.
        again = s.mark()
        s.wait_for_line_since(again, "ATH", timeout=30)
        s.wait_for_line_since(again + 1, "ATH", timeout=30)
        t.assertEqual([line for line in s.received_since(again) if "ATH" not in line], [])
        t.assertEqual(s.flat_screen().count(OFF_LINE), 1)

        mark = s.mark()
        s.modem_command("silent off")
        s.wait_until_initialised(mark, timeout=40)
        log_lines_complete(t, s)


def babble_for_a_minute(t):
    with fs.FaultSession(files=fs.data_files()) as s:
        s.wait_until_initialised(0)
        before = fs.process_rss_kb(s.program_pid)
        s.modem_command("babble on")
        # The babble is one endless line, and a line is one item: it is taken
        # (and the rest of it dropped) once it passes the 4 KiB bound, after
        # some 35 seconds at the speed of a 1200 baud line.
        s.wait_for_flat_text(OFF_LINE, timeout=60)
        share = s.cpu_share(60)
        after = fs.process_rss_kb(s.program_pid)
        t.assertLess(after - before, 8 * 1024, f"VmRSS {before} kB before, {after} kB after the babble")
        # Reading 120 bytes a second is little work; a spin would be all of a CPU.
        t.assertLess(share, 0.25, f"CPU share {share:.3f} while the modem babbles")
        t.assertFalse(s.program_ended())

        mark = s.mark()
        s.modem_command("babble off")
        s.wait_until_initialised(mark, timeout=40)
        fs.call_is_paged(s, mark)
        log_lines_complete(t, s)


def garbled_line(t):
    """One byte in eight from the modem is changed (seeded, so a failure
    replays): the check, the echo, the rings and the dial replies suffer,
    and the program ends up waiting again each time, with a complete log."""
    # The message a second after dialing: more commands and replies, and
    # shorter cycles than with the wait for a quiet line.
    settings = fs.settings_lines(fs.QUICK_DIAL)
    with fs.FaultSession(files=fs.data_files(settings), modem_options=["--garble", "0.12", "--seed", "4"]) as s:
        def answer_dialogs_until_waiting():
            def settled():
                if NOT_RESPONDING in s.screen():
                    s.keys("Enter")  # check again
                    return False
                return s.last_entry().endswith("Waiting")
            # A garbled reply may cost the reply time limit of about a minute,
            # and a garbled answer to ATH the escapes and ATH of a hang-up
            # not confirmed (half a minute each time).
            s.wait_until(settled, 180, "a Waiting entry")

        answer_dialogs_until_waiting()
        for event in [lambda: s.modem_command("ring 2")] + [lambda: s.keys("F5")] * 2:
            logged = len(s.file_text("TL_LOG.DAT"))
            event()
            # Every outcome (a page, an off-line report) is logged.
            s.wait_until(lambda: len(s.file_text("TL_LOG.DAT")) > logged, 100, "the event to be logged")
            answer_dialogs_until_waiting()
        t.assertFalse(s.program_ended())
        log_lines_complete(t, s)


class ModemFaults(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.runs = fs.SideBySide({
            "lost while waiting": lost_and_back(while_waiting),
            "lost while counting rings": lost_and_back(while_counting_rings),
            "lost while awaiting a dial result": lost_and_back(while_awaiting_a_dial_result),
            "silent before a dial": silent_before_a_dial,
            "babble": babble_for_a_minute,
            "garbled line": garbled_line,
        })

    def test_lost_while_waiting(self):
        self.runs.outcome("lost while waiting")

    def test_lost_while_counting_rings(self):
        self.runs.outcome("lost while counting rings")

    def test_lost_while_awaiting_a_dial_result(self):
        self.runs.outcome("lost while awaiting a dial result")

    def test_silent_before_a_dial(self):
        self.runs.outcome("silent before a dial")

    def test_babble_for_a_minute(self):
        self.runs.outcome("babble")

    def test_garbled_line(self):
        self.runs.outcome("garbled line")


if __name__ == "__main__":
    harness.main()
