"""What another hand puts into the program's own files never steers the real
program. A pending file holding anything the program does not write there
(a carriage return that would end the dial line and send the rest to the
modem as a command, ten thousand digits of a time, letters in a caller's
number) is named damaged, left as it is and sent nothing from; one as the
program writes it is paged from, and its rewrite leaves no other user write
access; a reminder's digits never come from the file. The status file, the
pending file and the hook log are never written through a link planted
under their names, while the call log still follows its link."""

import os
import shlex
import signal
import stat
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import faults_support as fs  # noqa: E402
import harness  # noqa: E402

PENDING = ".telomira.pending"
CALL_TIME = "03:07"  # a time no call of the test has: the page's own


def iso(seconds):
    text = time.strftime("%Y-%m-%dT%H:%M:%S%z", time.localtime(seconds))
    return text[:-2] + ":" + text[-2:]


def pending_text(time_of_call=CALL_TIME, caller="5551234", reminder=0, message=""):
    """A call's page (or a reminder's) as the program writes it, due now."""
    now = int(time.time())
    lines = ["telomira pending pages 1", "page", "call 3", f"call-at {iso(now - 60)}", f"time {time_of_call}",
             "rings 2", "total-rings 2", f"caller-number {caller}", "caller-name ", "caller-date ", "caller-time ",
             "caller-message ", "number-withheld no", "name-withheld no", f"reminder {reminder}",
             f"message {message}", "simulated 0", "attempt waiting to dial", "retries-left 3",
             f"due {iso(now - 10)}", f"dial 1 {fs.NUMBER}", "end"]
    return "".join(line + "\n" for line in lines)


def reminders_with(message):
    """Reminder 2 holds these digits (the reminders as such stay off)."""
    lines = fs.reminders_lines()
    lines[5] = f'"{message.ljust(13)}"'
    return lines


# What the file holds, and the line it is damaged at (None: it is taken).
CASES = (
    ("as the program writes it", pending_text(), None),
    ("a carriage return in the time", pending_text(time_of_call=CALL_TIME + "\rATS0=1*4#"), 5),
    ("ten thousand digits of a time", pending_text(time_of_call="1" * 10000), 5),
    ("a command in the caller's number", pending_text(caller="5551234;S0=1"), 8),
    ("a carriage return in a reminder's message", pending_text(reminder=2, message="911\rAT&F"), 16),
    ("a command in a reminder's message", pending_text(reminder=2, message="911;S0=1&W"), None),
)


def end(s):
    """F10, or a kill where that does not end it: the next case starts anew."""
    s.keys("F10")
    try:
        s.wait_for_exit()
    except harness.HarnessError:
        s.kill_program(signal.SIGKILL)
        s.wait_for_exit()


class TamperedPendingFiles(unittest.TestCase):
    def test_only_what_the_program_writes_is_taken_and_nothing_else_reaches_the_modem(self):
        with fs.FaultSession(files=fs.data_files(reminders=reminders_with("4321"))) as s:
            s.wait_until_initialised(0)
            s.keys("F10")
            s.wait_for_exit()
            for what, text, damaged_at in CASES:
                with self.subTest(what):
                    with open(s.path(PENDING), "wb") as f:
                        f.write(text.encode("latin-1"))
                    # Writable by anyone: the program's rewrite takes that away.
                    os.chmod(s.path(PENDING), 0o666)
                    mark = s.mark()
                    s.relaunch()
                    try:
                        if damaged_at is None:
                            self.taken(s, mark, text)
                        else:
                            self.refused(s, mark, text, damaged_at)
                    finally:
                        end(s)
                    sent = "\n".join(s.received_since(mark))
                    self.assertNotIn("S0=1", sent)
                    self.assertNotIn("AT&F", sent)

    def taken(self, s, mark, text):
        s.wait_for_text("Call Sent Successfully", timeout=60)
        dial = s.wait_for_line_since(mark, "ATDT" + fs.NUMBER)
        if "\nreminder 2\n" in text:
            # The reminder's digits as the reminders file holds them now.
            self.assertIn("4321", dial)
            self.assertNotIn("911", dial)
        else:
            self.assertIn(f"*{CALL_TIME}*", dial)
        s.wait_until(lambda: s.file_text(PENDING) == "", 10, "the pending file emptied")
        self.assertEqual(os.stat(s.path(PENDING)).st_mode & 0o022, 0, "writable by other users")

    def refused(self, s, mark, text, line):
        s.wait_for_flat_text(f"Cannot read .telomira.pending: damaged at line {line}; left as it is", timeout=30)
        s.wait_until(lambda: s.last_entry().endswith("Waiting"), 30, "the Waiting entry")
        self.assertEqual([line for line in s.received_since(mark) if line.startswith("ATD")], [])
        self.assertEqual(s.file_text(PENDING), text, "the damaged file was not left as it was")


def plant_links(command):
    """Links under the program's own names, and one under the call log's,
    made before the program starts."""
    links = ("mkdir -p elsewhere logs; : > logs/real.log; echo precious > elsewhere/status; echo precious > elsewhere/hook; "
             "ln -s elsewhere/status .telomira.status; ln -s elsewhere/made .telomira.pending; "
             "ln -s elsewhere/hook TL_HOOK.LOG; ln -s logs/real.log TL_LOG.DAT; ")
    return "sh -c " + shlex.quote(links + command)


class PlantedLinks(unittest.TestCase):
    def test_its_own_files_replace_a_link_and_the_call_log_follows_its_own(self):
        args = ("FAST", "--on-event", 'echo "hook $TELOMIRA_EVENT"')
        with fs.FaultSession(args=args, files=fs.data_files(fs.settings_lines(fs.QUICK_DIAL)),
                             command=plant_links) as s:
            s.wait_until_initialised(0)
            s.keys("F5")
            s.wait_for_text("Simulation Completed", timeout=40)
            s.wait_until(lambda: "hook call" in s.file_text("TL_HOOK.LOG"), 15, "the hook's output")
            s.wait_until(lambda: "state: watching" in s.file_text(".telomira.status"), 15, "the status file")
            for name in (".telomira.status", ".telomira.pending", "TL_HOOK.LOG"):
                self.assertTrue(stat.S_ISREG(os.lstat(s.path(name)).st_mode), f"{name} is still a link")
            self.assertEqual(s.file_text("elsewhere/status"), "precious\n")
            self.assertEqual(s.file_text("elsewhere/hook"), "precious\n")
            self.assertFalse(os.path.exists(s.path("elsewhere/made")), "the pending file's link made its target")
            self.assertEqual(os.stat(s.path(".telomira.status")).st_mode & 0o022, 0)
            # The call log is one of the files that follow their links.
            self.assertTrue(os.path.islink(s.path("TL_LOG.DAT")))
            s.wait_until(lambda: "Simulation Completed" in s.file_text("logs/real.log"), 15, "the call log")
            s.keys("F10")
            s.wait_for_exit()


if __name__ == "__main__":
    harness.main()
