"""What another user of the machine can do to the real program: nothing that
keeps it from starting or makes --status lie. A lock another user takes on
the data directory (flock, as any reader can) neither keeps a start out nor
counts as a Telomira running; the lock file lets that user neither read nor
take it; --status, asked by that user too, says "running: yes" only while
a Telomira runs; a second start as the owner is still refused. And a status
file written by another hand reaches the asking terminal as printable text.

The cases of a second user need root to act as the user nobody (setpriv);
elsewhere they are skipped with a message."""

import os
import re
import shlex
import signal
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import faults_support as fs  # noqa: E402
import harness  # noqa: E402

NOBODY = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]
DATA = "data"


def ask_status(directory, as_user=()):
    """(exit status, {key: value}, raw output) of telomira --status."""
    done = subprocess.run([*as_user, harness.Session.telomira_path, "--status", "--dir", directory], cwd="/",
                          stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=20)
    lines = dict(line.split(": ", 1) for line in done.stdout.decode(errors="replace").splitlines() if ": " in line)
    return done.returncode, lines, done.stdout


def nobody_locks_first(command):
    """Before the program starts, the user nobody takes the lock of the data
    directory, as any user who can read it can, and holds it; its process
    group is named in nobody.pid."""
    hold = (f"chmod 755 . {DATA}; setsid {' '.join(NOBODY)} flock -x {DATA} sleep 600 & echo $! > nobody.pid; "
            f"while flock -n -s {DATA} true; do sleep 0.05; done; ")
    return "sh -c " + shlex.quote(hold + command)


def end_group(s, name):
    try:
        os.killpg(int(s.file_text(name)), signal.SIGKILL)
    except (ValueError, ProcessLookupError):
        pass


class AnotherUser(unittest.TestCase):
    def setUp(self):
        if os.geteuid() != 0 or not fs.run_quietly(*NOBODY, "true"):
            self.skipTest("needs root and setpriv to act as the user nobody")

    def test_a_lock_of_another_user_neither_keeps_a_start_out_nor_counts_as_running(self):
        files = {f"{DATA}/{name}": text for name, text in fs.data_files().items()}
        with fs.FaultSession(args=["FAST", "--dir", DATA], files=files, command=nobody_locks_first) as s:
            try:
                data = s.path(DATA)
                s.wait_until_initialised(0)
                self.assertFalse(fs.run_quietly("flock", "-n", "-s", data, "true"), "nobody let the lock go")
                status, lines, _ = ask_status(data)
                self.assertEqual((status, lines["running"], lines["pid"]), (0, "yes", str(s.program_pid)))
                status, lines, _ = ask_status(data, NOBODY)
                self.assertEqual((status, lines["running"]), (0, "yes"), "asked by nobody")
                # Nobody may not even open the lock file, so takes no lock on it.
                opened = subprocess.run([*NOBODY, sys.executable, "-c", f"open({data + '/.telomira.lock'!r})"],
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=20)
                self.assertIn(b"PermissionError", opened.stderr)
                # The owner's second start is still refused.
                second = subprocess.run([s.telomira_path, "--dir", DATA, "FAST"], cwd=s.dir,
                                        env=dict(os.environ, TELOMIRA_COM2=s.link), stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=20)
                self.assertEqual(second.returncode, 3)
                self.assertEqual(second.stderr.decode().strip(),
                                 f"telomira: another Telomira is running in {os.path.realpath(data)}")
                s.keys("F10")
                self.assertEqual(s.wait_for_exit_status(), 0)
                # Nobody still holds the directory: that is no Telomira.
                self.assertFalse(fs.run_quietly("flock", "-n", "-s", data, "true"), "nobody let the lock go")
                status, lines, _ = ask_status(data)
                self.assertEqual((status, lines["running"]), (3, "no"))
                self.assertTrue(lines["state"].startswith("ended"), lines)
            finally:
                end_group(s, "nobody.pid")


class ForgedStatusFile(unittest.TestCase):
    def test_what_another_hand_wrote_into_the_status_file_reaches_the_terminal_printable(self):
        forged = ("pid: 1\x1b]0;owned\x07\nsince: \x1b[2J\x1b[31mnow\nstate: watching\r\x9b2J\xc2\x9b" "2J\n"
                  "last call: none\x7f\nupdated: \xe2\x82\xac\n")
        with harness.Session(args=["FAST"]) as s:
            os.mkdir(s.path("forged"))
            with open(s.path("forged/.telomira.status"), "wb") as f:
                f.write(forged.encode("latin-1"))
            status, lines, raw = ask_status(s.path("forged"))
            self.assertEqual(status, 3)
            self.assertIsNone(re.search(rb"[\x00-\x09\x0b-\x1f\x7f]|\xc2[\x80-\x9f]", raw), raw)
            self.assertEqual(raw.decode("utf-8").count("\ufffd"), 0, "not UTF-8 as printed")
            self.assertEqual(lines["pid"], "1 ]0;owned ")
            self.assertEqual(lines["updated"], "\u20ac")


if __name__ == "__main__":
    harness.main()
