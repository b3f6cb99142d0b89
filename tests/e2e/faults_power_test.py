"""Power failures of the real program, made with SIGKILL: a run killed while
waiting makes the next start send the power-failure page, a normal exit
makes it send none, a start whose settings file cannot be read sends it,
and a run killed at random moments of its settings saves leaves every data
file exactly as it was before the save or after it."""

import os
import random
import re
import signal
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import faults_support as fs  # noqa: E402
import harness  # noqa: E402

MESSAGE = "911"
KILL_ROUNDS = 32


def power_failure_page(t):
    """A killed run is followed by the page, a normal exit by none."""
    files = fs.data_files(reminders=fs.reminders_lines(MESSAGE))
    with fs.FaultSession(files=files) as s:
        # The last exit was clean: the test only clears the mark.
        s.wait_until_initialised(0)
        s.wait_until_mark_cleared()
        t.assertFalse(any(line.startswith("ATDT") for line in s.received_lines()))

        s.kill_program(signal.SIGKILL)
        mark = s.mark()
        s.relaunch()
        dial = s.wait_for_line_since(mark, "ATDT", timeout=30)
        t.assertRegex(dial, rf"^ATDT{fs.NUMBER}@{MESSAGE} *#;H0$")
        screen = s.wait_for_text("Call Sent Successfully", timeout=40)
        t.assertIn("Pwr Fail", screen)
        log = s.file_lines("TL_LOG.DAT")
        t.assertEqual(len(log), 1, log)
        t.assertRegex(log[0], r"^\d\d-\d\d-\d{4}\tN/A\t\d\d:\d\d\tPwr Fail\tCall Sent Successfully   $")

        s.keys("F10")
        s.wait_for_text("Thank You for using Telomira!")
        s.wait_for_exit()
        t.assertEqual(fs.clean_exit_flag(s), "1")
        mark = s.mark()
        s.relaunch()
        s.wait_until_initialised(mark)
        # The flag cleared again is the sign that the test has acted.
        s.wait_until_mark_cleared()
        t.assertEqual([line for line in s.received_since(mark) if line.startswith("ATDT")], [])
        t.assertNotIn("Pwr Fail", s.screen())
        t.assertEqual(len(s.file_lines("TL_LOG.DAT")), 1)


def unreadable_settings(t):
    """A settings file that exists but cannot be read (a directory under its
    name) leaves it unknown how the last run ended: the page is sent."""
    reminders = fs.crlf(fs.reminders_lines(MESSAGE))
    files = {"TL_STNGS.dat/kept": "", "TL_NMBRS.DAT": fs.crlf(fs.numbers_lines()), "TL_RMNDR.DAT": reminders}
    with fs.FaultSession(files=files) as s:
        s.wait_for_flat_text("Cannot read TL_STNGS.dat: Is a directory; using the defaults")
        dial = s.wait_for_line_since(0, "ATDT", timeout=30)
        t.assertRegex(dial, rf"^ATDT{fs.NUMBER}@{MESSAGE} *#;H0$")
        t.assertIn("Pwr Fail", s.wait_for_text("Call Sent Successfully", timeout=40))
        s.keys("F10")
        s.wait_for_exit()
        t.assertTrue(os.path.isdir(s.path("TL_STNGS.dat")))


def after_log_mode_change(settings):
    """The settings after F2 in the log file menu: the next mode, with its
    name for today's date."""
    enabled, reserved, _, mode, reminders = settings[4].split(",")
    mode = int(mode) % 3 + 1
    now = time.localtime()
    month = time.strftime("%b", now).upper()
    name = ["TL_LOG.DAT", f"TLLOG-{now.tm_mday:02d}.{month}", f"TLLOG.{month}"][mode - 1]
    changed = list(settings)
    changed[4] = ",".join([enabled, reserved, f'"{name}"', str(mode), reminders])
    return changed


def after_reminder_switch(settings):
    """The settings after F3 in the reminder menu: reminders switched."""
    items = settings[4].split(",")
    items[4] = "1" if items[4] == "2" else "2"
    changed = list(settings)
    changed[4] = ",".join(items)
    return changed


def log_mode_shown(row, settings):
    mode = int(settings[4].split(",")[3])
    return f"Create New File:{['Append', 'Daily', 'Monthly'][mode - 1]} " in row


def reminder_switch_shown(row, settings):
    return row.endswith("Reminder is:" + (" ON" if settings[4].split(",")[4] == "2" else "OFF"))


# (menu key, the key that changes a setting, the settings it gives, whether
# the menu row shows them)
MENUS = [("F3", "F2", after_log_mode_change, log_mode_shown),
         ("F4", "F3", after_reminder_switch, reminder_switch_shown)]


def killed_during_saves(t):
    """Every file is old or new after a kill at any moment of a save."""
    files = fs.data_files(reminders=fs.reminders_lines())
    seed = int(os.environ.get("TELOMIRA_E2E_SEED", time.time_ns() % 1_000_000))
    print(f"kill delays from seed {seed} (TELOMIRA_E2E_SEED replays them)", file=sys.stderr)
    chance = random.Random(seed)
    outcomes = {"old": 0, "new": 0}
    leftovers = set()
    with fs.FaultSession(files=files) as s:
        mark = 0
        for round_number in range(KILL_ROUNDS):
            s.wait_until_initialised(mark, timeout=30)
            key, change_key, changed, shown = chance.choice(MENUS)
            old = s.file_lines("TL_STNGS.dat")
            new = changed(old)
            s.keys(key)
            s.wait_for_text("Main Menu")
            s.keys(change_key)
            s.wait_until(lambda: shown(s.screen().split("\n")[0].rstrip(), new), 10, "the menu to show the change")
            # The log file menu saves the settings on ESC; the reminder
            # menu saves the reminders (unchanged) and then the settings.
            s.keys("Escape")
            time.sleep(chance.uniform(0, 0.06))
            s.kill_program(signal.SIGKILL)
            s.wait_for_exit()

            where = f"round {round_number} (seed {seed})"
            settings = s.file_lines("TL_STNGS.dat")
            t.assertIn(settings, (old, new), where)
            outcomes["old" if settings == old else "new"] += 1
            for name in ("TL_NMBRS.DAT", "TL_RMNDR.DAT"):
                t.assertEqual(s.file_text(name), files[name], f"{where}: {name}")
            leftovers.update(fs.temporary_files(s.dir))
            mark = s.mark()
            s.relaunch()
        # Whatever the kills left behind, the next start reads the files.
        s.wait_until_initialised(mark, timeout=30)
        t.assertEqual(s.file_text("TL_NMBRS.DAT"), files["TL_NMBRS.DAT"])
    print(f"after {KILL_ROUNDS} kills: settings {outcomes['old']} times old, {outcomes['new']} times new; "
          f"temporary files left: {sorted(leftovers) or 'none'}", file=sys.stderr)


class PowerFailures(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.runs = fs.SideBySide({"page": power_failure_page, "saves": killed_during_saves,
                                  "unreadable settings": unreadable_settings})

    def test_killed_run_is_followed_by_the_page_and_a_normal_exit_by_none(self):
        self.runs.outcome("page")

    def test_every_file_is_old_or_new_after_a_kill_at_any_moment(self):
        self.runs.outcome("saves")

    def test_unreadable_settings_are_followed_by_the_page(self):
        self.runs.outcome("unreadable settings")


if __name__ == "__main__":
    harness.main()
