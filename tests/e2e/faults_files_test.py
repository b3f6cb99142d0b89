"""The real program started on damaged data files: cut short, binary garbage,
several megabytes, one item of several megabytes, hand-edited with CR-only
line ends or an unterminated quote, and numbers out of range. The settings
and reminders files are completed from the defaults and rewritten when they
cannot be read whole (the values read before the damage stay); a numbers
file that cannot be read opens the phone numbers editor; a file that reads
whole is used as it is and left alone. Never a crash.

Each case is a start of its own; they run side by side."""

import os
import random
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import faults_support as fs  # noqa: E402
import harness  # noqa: E402

# S7 of 9 seconds shows in the initialisation line that the file was used.
SETTINGS = fs.settings_lines({2: '"5","0","5","9"'})
SETTINGS_SEEN = "S7=9S11=70"
# Both reminders are off, so they never fire during a test.
REMINDERS = ["1", '" 3:33 AM"', '"123          "', "1", '" 4:44 PM"', '"456          "'] + ["1", '""', '""'] * 4 + ["2"]
DEFAULT_REMINDER_GROUPS = ["1", '""', '""'] * 4 + ["2"]
NUMBERS = fs.numbers_lines()
MEGABYTES = 5 * 1024 * 1024


def garbage(seed, size=4096):
    chance = random.Random(seed)
    return bytes(chance.randrange(256) for _ in range(size)).decode("latin-1")


def junk_lines(size=MEGABYTES):
    """Lines of letters after the items: more than anything reads."""
    line = "x" * 78 + "\r\n"
    return line * (size // len(line))


def cr_only(lines):
    return "".join(line + "\r" for line in lines)


def without_closing_quote(lines, index):
    changed = list(lines)
    changed[index] = changed[index][:-1]
    return changed


def replaced(lines, index, text):
    changed = list(lines)
    changed[index] = text
    return changed


# kind -> (settings text, reminders text, numbers text, what follows):
#   "read": the three files read whole, used and left alone;
#   lists of lines: the file rewritten with exactly these lines;
#   None: rewritten in the item format, content not predictable (garbage).
CASES = {
    "cut short": (fs.crlf(SETTINGS[:5]) + "0,0,1", fs.crlf(REMINDERS[:6]), fs.crlf(NUMBERS[:15]),
                  {"settings": SETTINGS[:5] + fs.DEFAULT_SETTINGS[5:], "reminders": REMINDERS[:6] +
                   DEFAULT_REMINDER_GROUPS, "numbers editor": True}),
    "binary garbage": (garbage(1), garbage(2), garbage(3),
                       {"settings": None, "reminders": None, "numbers editor": True}),
    "several megabytes": (fs.crlf(SETTINGS) + junk_lines(), fs.crlf(REMINDERS) + junk_lines(),
                          fs.crlf(NUMBERS) + junk_lines(),
                          {"settings": "read", "reminders": "read", "numbers editor": False}),
    "one item of several megabytes": ('"' + "1" * MEGABYTES + '"\r\n', '2\r\n"' + " " * MEGABYTES + '"\r\n',
                                      '2\r\n"' + "5" * MEGABYTES + '"\r\n',
                                      {"settings": None, "reminders": None, "numbers editor": True}),
    "CR-only line ends": (cr_only(SETTINGS), cr_only(REMINDERS), cr_only(NUMBERS),
                          {"settings": "read", "reminders": "read", "numbers editor": False}),
    "unterminated quote": (fs.crlf(without_closing_quote(SETTINGS, 3)), fs.crlf(without_closing_quote(REMINDERS, 1)),
                           fs.crlf(without_closing_quote(NUMBERS, 1)),
                           {"settings": "read", "reminders": "read", "numbers editor": False}),
    "numbers out of range": (fs.crlf(replaced(SETTINGS, 8, "3,99999,2,11")),
                             fs.crlf(replaced(REMINDERS, 6, "99999999999")), fs.crlf(replaced(NUMBERS, 3, "70000")),
                             {"settings": SETTINGS[:8] + fs.DEFAULT_SETTINGS[8:],
                              "reminders": REMINDERS[:6] + DEFAULT_REMINDER_GROUPS, "numbers editor": True}),
}

def well_formed(t, lines, items_per_line):
    """Lines of comma-separated items, each a number or a quoted text."""
    counts = []
    for line in lines:
        items = re.findall(r'-?\d+|"[^"\r\n]*"', line)
        t.assertEqual(",".join(items), line, "not a line of items")
        counts.append(len(items))
    t.assertEqual(counts, items_per_line)


def check_rewritten(t, session, name, given, expected, items_per_line):
    if expected == "read":
        t.assertEqual(session.file_text(name), given, f"{name} was rewritten")
        return
    text = session.file_text(name)
    t.assertTrue(text.endswith("\r\n"), f"{name} was not rewritten")
    lines = session.file_lines(name)
    if expected is None:
        well_formed(t, lines, items_per_line)
    else:
        t.assertEqual(lines, expected, name)


def settings_and_reminders(kind):
    settings, reminders, _, expected = CASES[kind]

    def scenario(t):
        files = {"TL_STNGS.dat": settings, "TL_RMNDR.DAT": reminders, "TL_NMBRS.DAT": fs.crlf(NUMBERS)}
        with fs.FaultSession(files=files) as s:
            # Garbage in the serial settings is kept, as any value read before
            # the damage: the modem cannot be opened and the user is asked.
            s.wait_until(lambda: s.last_entry().endswith("Waiting") or "The Modem is not responding!" in s.screen(),
                         30, "the main screen or the modem dialog")
            t.assertFalse(s.program_ended())
            check_rewritten(t, s, "TL_STNGS.dat", settings, expected["settings"], [4, 4, 4, 4, 5, 5, 5, 5, 4, 4])
            check_rewritten(t, s, "TL_RMNDR.DAT", reminders, expected["reminders"], [1] * 19)
            if expected["settings"] is not None:
                s.wait_for_line_since(0, "ATV0E0")
                t.assertIn(SETTINGS_SEEN, s.received_lines()[1])
    return scenario


def numbers(kind):
    _, _, numbers_text, expected = CASES[kind]

    def scenario(t):
        files = {"TL_STNGS.dat": fs.crlf(SETTINGS), "TL_NMBRS.DAT": numbers_text, "TL_RMNDR.DAT": fs.crlf(REMINDERS)}
        with fs.FaultSession(files=files) as s:
            if expected["numbers editor"]:
                s.wait_for_text("Phone Number Set Up", timeout=30)
            else:
                s.wait_until_initialised(0)
                mark = s.mark()
                s.keys("F5")
                s.wait_for_line_since(mark, "ATDT" + fs.NUMBER + "@", timeout=20)
            t.assertFalse(s.program_ended())
            # Only the editor, once confirmed, writes the numbers file.
            t.assertEqual(s.file_text("TL_NMBRS.DAT"), numbers_text)
    return scenario


class DamagedFiles(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        scenarios = {}
        for kind in CASES:
            scenarios[("settings and reminders", kind)] = settings_and_reminders(kind)
            scenarios[("numbers", kind)] = numbers(kind)
        cls.runs = fs.SideBySide(scenarios)

    def outcomes(self, files):
        for kind in CASES:
            with self.subTest(kind):
                self.runs.outcome((files, kind))

    def test_settings_and_reminders(self):
        self.outcomes("settings and reminders")

    def test_numbers(self):
        self.outcomes("numbers")


if __name__ == "__main__":
    harness.main()
