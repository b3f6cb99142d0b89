"""The real program and the files on disk. One name is one file: with two
spellings of the numbers file side by side, the load and a confirmed edit
use the same one; a typed log directory is found whatever the case of its
letters, and one with an accented letter (typed as é, kept in code page 437)
is the directory of that name. A valid file is never destroyed: a file that
cannot be read is named on the screen and left alone, a save through a
symbolic link replaces the file it points to, a file without write
permission is not replaced, and a FIFO as a data file or as the log never
holds the program up.

Root may read and write any file, so the permission case runs the program
as the user nobody when the tests run as root. The cases run side by side."""

import os
import stat
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import faults_support as fs  # noqa: E402
import harness  # noqa: E402

NOBODY = 65534
STALE_NUMBER = "5550001"
EDITED_NUMBER = "5550000"


def simulate_call(session, number):
    """F5 on the main screen: the simulated call dials the number."""
    mark = session.mark()
    session.keys("F5")
    session.wait_for_line_since(mark, "ATDT" + number + "@", timeout=20)
    session.wait_for_text("Simulation Completed", timeout=40)


def both_spellings(t):
    stale = fs.numbers_lines()
    stale[1] = f'"{STALE_NUMBER}"'
    files = {"TL_STNGS.dat": fs.crlf(fs.settings_lines()), "TL_Nmbrs.dat": fs.crlf(stale),
             "TL_NMBRS.DAT": fs.crlf(fs.numbers_lines())}
    with fs.FaultSession(files=files) as s:
        s.wait_until_initialised(0)
        simulate_call(s, fs.NUMBER)
        s.keys("F2")
        s.wait_for_text("Settings:")
        s.keys("F1")
        s.wait_for_text("Phone Number Set Up")
        s.keys("Tab")
        s.type(EDITED_NUMBER)
        s.keys("Enter")
        s.wait_until(lambda: f'"{EDITED_NUMBER}"' in s.file_text("TL_NMBRS.DAT"), 10, "the edit in TL_NMBRS.DAT")
        t.assertEqual(s.file_text("TL_Nmbrs.dat"), files["TL_Nmbrs.dat"])
        s.keys("F10")
        mark = s.mark()
        s.relaunch()
        s.wait_until_initialised(mark)
        # The confirmed edit is what the next start reads.
        simulate_call(s, EDITED_NUMBER)


def typed_log_directory(on_disk, typed):
    """A log directory typed in the log path dialog; on_disk is its name
    as the directory exists (UTF-8), typed what the user types."""
    def scenario(t):
        with fs.FaultSession(files=fs.data_files()) as s:
            os.mkdir(s.path(on_disk))
            s.wait_until_initialised(0)
            s.keys("F3")
            s.wait_for_text("Main Menu")
            s.keys("F1")
            s.wait_for_text("Enter New Path for LogFile:")
            s.type(typed)
            s.wait_for_text(typed)
            s.keys("Enter")
            s.wait_until(lambda: "Enter New Path" not in s.screen(), 10, "the log path dialog to close")
            s.keys("F2")  # Daily: the name is derived with the path
            s.wait_for_text("Daily")
            s.keys("Escape")
            s.wait_until(lambda: "Main Menu" not in s.screen(), 10, "the main screen")
            simulate_call(s, fs.NUMBER)
            t.assertNotIn("Cannot write", s.flat_screen())
            logs = os.listdir(s.path(on_disk))
            t.assertEqual(len(logs), 1, logs)
            t.assertRegex(logs[0], r"^TLLOG-\d\d\.[A-Z]{3}$")
            t.assertIn("\tSimulation Completed     \r\n", s.file_text(os.path.join(on_disk, logs[0])))
            # No second directory under another spelling or encoding.
            directories = [name for name in os.listdir(s.dir) if os.path.isdir(s.path(name))]
            t.assertEqual(directories, [on_disk])
            # The settings keep the path as typed, é as its code page 437 byte.
            t.assertIn('"' + typed.replace("é", "\x82"), s.file_lines("TL_STNGS.dat")[4])
    return scenario


class PreparedSession(fs.FaultSession):
    """A session whose directory is laid out by prepare(session) after its
    files are written, before the program starts."""

    def __init__(self, prepare, **kwargs):
        super().__init__(**kwargs)
        self.prepare = prepare

    def start_telomira(self):
        self.prepare(self)
        super().start_telomira()


class UnprivilegedSession(PreparedSession):
    """A prepared session whose program runs as nobody when the tests run as
    root: the directory, its files and the emulator's pty are made usable
    by nobody first."""

    def __init__(self, prepare, **kwargs):
        super().__init__(prepare, **kwargs)
        self.as_nobody = os.geteuid() == 0

    def start_telomira(self):
        self.prepare(self)
        if self.as_nobody:
            os.chmod(self.dir, 0o777)
            os.chmod(self.slave_path, 0o666)
            for root, directories, names in os.walk(self.dir):
                for name in directories + names:
                    if name.startswith("TL_") or name == "real":
                        os.chown(os.path.join(root, name), NOBODY, NOBODY, follow_symlinks=False)
        fs.FaultSession.start_telomira(self)

    def program_command(self):
        command = super().program_command()
        if self.as_nobody:
            command = command.replace("exec env", f"exec setpriv --reuid={NOBODY} --regid={NOBODY} --clear-groups env", 1)
        return command


def links_and_permissions(t):
    numbers = fs.crlf(fs.numbers_lines())
    reminders = fs.crlf(fs.reminders_lines())

    def prepare(s):
        os.mkdir(s.path("real"))
        os.rename(s.path("TL_STNGS.dat"), s.path("real/TL_STNGS.dat"))
        os.symlink("real/TL_STNGS.dat", s.path("TL_STNGS.dat"))
        os.chmod(s.path("TL_NMBRS.DAT"), 0o200)
        os.chmod(s.path("TL_RMNDR.DAT"), 0o444)

    files = fs.data_files(reminders=fs.reminders_lines())
    with UnprivilegedSession(prepare, files=files) as s:
        s.wait_until_initialised(0)
        # Not mistaken for a missing or damaged file: no phone numbers editor.
        s.wait_for_flat_text("Cannot read TL_NMBRS.DAT: Permission denied; using the defaults")
        t.assertNotIn("Phone Number Set Up", s.screen())
        # The log file menu saves the settings when it is left: through the link.
        s.keys("F3")
        s.wait_for_text("Main Menu")
        s.keys("F2")
        s.wait_for_text("Daily")
        s.keys("Escape")
        s.wait_until(lambda: ",2,2" in s.file_text("real/TL_STNGS.dat").split("\r\n")[4], 10,
                     "the settings saved through the link")
        t.assertTrue(os.path.islink(s.path("TL_STNGS.dat")))
        t.assertEqual(fs.temporary_files(s.dir) + fs.temporary_files(s.path("real")), [])
        # The reminder menu saves the reminders when it is left: refused.
        s.keys("F4")
        s.wait_for_text("Main Menu")
        s.keys("Escape")
        s.wait_for_flat_text("Cannot write TL_RMNDR.DAT: Permission denied")
        s.keys("F10")
        s.wait_for_exit()
        t.assertEqual(s.exit_status(), 0)
        t.assertEqual(stat.S_IMODE(os.stat(s.path("TL_NMBRS.DAT")).st_mode), 0o200)
        os.chmod(s.path("TL_NMBRS.DAT"), 0o600)
        t.assertEqual(s.file_text("TL_NMBRS.DAT"), numbers)
        t.assertEqual(stat.S_IMODE(os.stat(s.path("TL_RMNDR.DAT")).st_mode), 0o444)
        t.assertEqual(s.file_text("TL_RMNDR.DAT"), reminders)
        t.assertTrue(os.path.islink(s.path("TL_STNGS.dat")))


def fifos(t):
    def prepare(s):
        os.remove(s.path("TL_RMNDR.DAT"))
        os.mkfifo(s.path("TL_RMNDR.DAT"))
        os.mkfifo(s.path("TL_LOG.DAT"))

    with PreparedSession(prepare, files=fs.data_files(reminders=fs.reminders_lines())) as s:
        s.wait_until_initialised(0)
        s.wait_for_flat_text("Cannot read TL_RMNDR.DAT: not a regular file; using the defaults")
        simulate_call(s, fs.NUMBER)
        s.wait_for_flat_text("Cannot write TL_LOG.DAT: not a regular file")
        s.keys("F4")
        s.wait_for_text("Main Menu")
        s.keys("Escape")
        s.wait_for_flat_text("Cannot write TL_RMNDR.DAT: it could not be read at start-up")
        s.keys("F10")
        s.wait_for_exit()
        t.assertEqual(s.exit_status(), 0)
        for name in ("TL_RMNDR.DAT", "TL_LOG.DAT"):
            t.assertTrue(stat.S_ISFIFO(os.lstat(s.path(name)).st_mode), name)


class FilesKept(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.runs = fs.SideBySide({"spellings": both_spellings,
                                  "LOGS/": typed_log_directory("logs", "LOGS/"),
                                  "logé/": typed_log_directory("logé", "logé/"),
                                  "links and permissions": links_and_permissions, "FIFOs": fifos})

    def test_two_spellings_of_the_numbers_file_are_read_and_written_as_one(self):
        self.runs.outcome("spellings")

    def test_a_typed_log_directory_is_found_whatever_the_case(self):
        self.runs.outcome("LOGS/")

    def test_a_log_path_with_an_accent_reaches_the_directory_of_that_name(self):
        self.runs.outcome("logé/")

    def test_unreadable_linked_and_read_only_files_are_kept(self):
        self.runs.outcome("links and permissions")

    def test_fifos_as_a_data_file_and_as_the_log_are_refused_without_waiting(self):
        self.runs.outcome("FIFOs")


if __name__ == "__main__":
    harness.main()
