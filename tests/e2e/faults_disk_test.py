"""The real program when its files cannot be written: a read-only directory
(made immutable with chattr, since root writes through permission bits), a
full disk (a small tmpfs holding the call log, or the whole data
directory) and a file-size limit (ulimit -f). The failure is shown in the
log panel, the settings in memory stay as they are, nothing loops, the log
records that waited are written, in order, once space is back, and
`telomira --status` still shows the page that waits.
A facility the machine lacks (chattr, mount) skips its test with a note."""

import errno
import os
import shlex
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import faults_support as fs  # noqa: E402
import harness  # noqa: E402

MOST_IDLE_CPU_SHARE = 0.03


def menu_row(session):
    return session.screen().split("\n")[0]


def read_only_directory(t):
    """A settings save that fails keeps the settings in memory."""
    with fs.FaultSession(files=fs.data_files(reminders=fs.reminders_lines())) as s:
        s.wait_until_initialised(0)
        before = s.file_text("TL_STNGS.dat")
        if not fs.run_quietly("chattr", "+i", s.dir):
            t.skipTest("chattr +i does not work here (no immutable directories)")
        try:
            s.keys("F3")
            s.wait_for_text("ESC=Main Menu")
            s.keys("F2")
            s.wait_until(lambda: "Create New File:Daily" in menu_row(s), 10, "the Daily mode")
            s.keys("Escape")
            s.wait_for_flat_text("Cannot write TL_STNGS.dat: Operation not permitted")
            t.assertEqual(s.file_text("TL_STNGS.dat"), before)
            share = s.cpu_share(3)
            t.assertLess(share, MOST_IDLE_CPU_SHARE, f"CPU share {share:.3f} after the failed save")
            # The menu still shows the mode chosen.
            s.keys("F3")
            s.wait_until(lambda: "Create New File:Daily" in menu_row(s), 10, "the Daily mode kept")
            s.keys("Escape")
            s.wait_until_initialised(0)
        finally:
            fs.run_quietly("chattr", "-i", s.dir)
        s.keys("F3")
        s.wait_for_text("ESC=Main Menu")
        s.keys("Escape")
        s.wait_until(lambda: s.file_text("TL_STNGS.dat") != before, 10, "the settings to be saved")
        t.assertRegex(s.file_lines("TL_STNGS.dat")[4], r'^2,1,"TLLOG-\d\d\.[A-Z]{3}",2,2$')
        t.assertEqual(fs.temporary_files(s.dir), [])


def full_disk(t):
    """A record that cannot be written waits, and is written once space is
    back, before the next one."""
    settings = fs.settings_lines({**fs.QUICK_DIAL, 5: '2,1,"disk/TL_LOG.DAT",1,2'})
    with fs.FaultSession(files=fs.data_files(settings, reminders=fs.reminders_lines())) as s:
        disk = s.path("disk")
        os.mkdir(disk)
        if not fs.run_quietly("mount", "-t", "tmpfs", "-o", "size=64k", "tmpfs", disk):
            t.skipTest("cannot mount a small tmpfs here")
        try:
            fill_and_free(t, s, disk)
        finally:
            if not fs.run_quietly("umount", disk):
                fs.run_quietly("umount", "-l", disk)


def fill_and_free(t, s, disk):
    filler = os.path.join(disk, "filler")
    fill_up(t, filler)
    s.wait_until_initialised(0)
    s.keys("F5")
    s.wait_for_text("Simulation Completed", timeout=40)
    s.wait_for_flat_text("Cannot write disk/TL_LOG.DAT: No space left on device (1 record waits)")
    share = s.cpu_share(3)
    t.assertLess(share, MOST_IDLE_CPU_SHARE, f"CPU share {share:.3f} with the disk full")
    t.assertEqual(s.file_text("disk/TL_LOG.DAT"), "")

    os.remove(filler)
    # The record kept in memory is written without waiting for another:
    # the log is tried again every minute.
    s.wait_until(lambda: s.file_text("disk/TL_LOG.DAT").endswith("\r\n"), 75, "the waiting record to be written")
    s.wait_for_flat_text("Call log written again: 1 record that waited")
    s.wait_until_initialised(0)
    s.keys("F5")
    s.wait_until(lambda: s.file_text("disk/TL_LOG.DAT").count("\r\n") == 2, 40, "the next record")
    lines = s.file_lines("disk/TL_LOG.DAT")
    for number, line in enumerate(lines, 1):
        t.assertRegex(line, rf"^\d\d-\d\d-\d{{4}}\t {number} \t\d\d:\d\d\t \d \tSimulation Completed     $")


def full_data_directory(t):
    """With the data directory full, a call's page waits in memory (its
    pending file cannot be written) and the status still shows it."""
    settings = fs.settings_lines({2: '"30","0","1","2"', 10: "6,2,1,4"})

    def on_small_disk(command):
        return "sh -c " + shlex.quote("mkdir data && mount -t tmpfs -o size=64k tmpfs data && "
                                      "mv TL_STNGS.dat TL_NMBRS.DAT data/ && " + command)
    with fs.FaultSession(args=["FAST", "--dir", "data"], files=fs.data_files(settings), command=on_small_disk) as s:
        disk = s.path("data")
        try:
            s.wait_until(lambda: os.path.ismount(disk) or s.program_ended(), 10, "the small disk")
            if not os.path.ismount(disk):
                t.skipTest("cannot mount a small tmpfs here")
            s.wait_until_initialised(0)
            fill_up(t, os.path.join(disk, "filler"))
            s.modem_command("ring 2")
            s.wait_for_flat_text("Cannot write .telomira.pending: No space left on device")
            # Within the second the status file is written at most once in.
            seen = {}

            def shown():
                done = subprocess.run([s.telomira_path, "--status", "--dir", disk], stdout=subprocess.PIPE,
                                      timeout=20)
                seen.update(dict(line.split(": ", 1) for line in done.stdout.decode().splitlines()), status=done.returncode)
                return seen.get("pages waiting", "none") != "none"
            s.wait_until(shown, 5, "the page in the status")
            t.assertRegex(seen["pages waiting"], rf"^1: call 1, to dial {fs.NUMBER}, waiting to dial, due ")
            t.assertRegex(seen["last call"], r"^\S+ call 1, 2 rings$")
            t.assertEqual(seen["status"], 0)
        finally:
            s.kill_program(9)
            s.wait_for_exit()
            if not fs.run_quietly("umount", disk):
                fs.run_quietly("umount", "-l", disk)


def fill_up(t, filler):
    fd = os.open(filler, os.O_WRONLY | os.O_CREAT)
    try:
        while True:
            os.write(fd, b"\0" * 4096)
    except OSError as problem:
        t.assertEqual(problem.errno, errno.ENOSPC)
    finally:
        os.close(fd)


def file_size_limit(t):
    """Writes beyond the limit fail like those on a full disk."""
    # With a limit of 0 every write to a file is refused (SIGXFSZ, then
    # EFBIG where the signal is ignored): here the reminders file that
    # start-up creates and every log line.
    def limited(command):
        return "sh -c " + shlex.quote("ulimit -f 0 && " + command)
    with fs.FaultSession(files=fs.data_files(fs.settings_lines(fs.QUICK_DIAL)), command=limited) as s:
        s.wait_until_initialised(0)
        s.wait_for_flat_text("Cannot write TL_RMNDR.DAT: File too large")
        s.keys("F5")
        s.wait_for_text("Simulation Completed", timeout=40)
        s.wait_for_flat_text("Cannot write TL_LOG.DAT: File too large")
        t.assertFalse(s.program_ended())
        share = s.cpu_share(3)
        t.assertLess(share, MOST_IDLE_CPU_SHARE, f"CPU share {share:.3f} at the file-size limit")
        t.assertFalse(os.path.exists(s.path("TL_LOG.DAT")))
        # The normal exit still runs; its save fails and leaves the file
        # whole. The exit was not recorded, so it says so and is no clean one.
        s.keys("F10")
        s.wait_for_text("Thank You for using Telomira!")
        s.wait_for_text("The exit could not be saved: the next start may page a power failure")
        s.wait_for_exit()
        t.assertEqual(s.wait_for_exit_status(), 1)
        t.assertEqual(s.file_lines("TL_STNGS.dat"), fs.settings_lines(fs.QUICK_DIAL))
        t.assertEqual(fs.temporary_files(s.dir), [])


class WritesRefused(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.runs = fs.SideBySide({"read-only directory": read_only_directory, "full disk": full_disk,
                                  "full data directory": full_data_directory, "file-size limit": file_size_limit})

    def test_a_settings_save_that_fails_keeps_the_settings_in_memory(self):
        self.runs.outcome("read-only directory")

    def test_the_log_records_wait_until_space_is_back(self):
        self.runs.outcome("full disk")

    def test_a_full_data_directory_never_hides_a_waiting_page_from_the_status(self):
        self.runs.outcome("full data directory")

    def test_writes_beyond_the_limit_fail_like_a_full_disk(self):
        self.runs.outcome("file-size limit")


if __name__ == "__main__":
    harness.main()
