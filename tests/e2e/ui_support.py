"""Shared pieces of the screen and editor end-to-end tests: prepared data
files that take start-up straight to the main screen, expected screens built
cell by cell from the layout rules, full-pane captures, and waits on screen
cells and file lines.

An expected screen is a Layout: 25 rows of 80 cells, each a character or
None for a cell whose text is not fixed (the supplier lines of the About
box). The program's screens are compared with it cell by cell.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness  # noqa: E402

ROWS, COLUMNS = 25, 80

# Frame lines by kind: first, interior and last character (code page 437
# 201/205/187, 186/32/186, 200/205/188, 204/205/185, 186/196/186).
FRAME = {"top": "╔═╗", "side": "║ ║", "bottom": "╚═╝", "divider": "╠═╣", "rule": "║─║"}

MONTHS = ["JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"]

# The settings file as the program writes it with its defaults, except for a
# clean last exit (so no start is taken for a power failure).
DEFAULT_SETTINGS = ['"1200","N","8","1"', '"45","1","5","15"', "1,2,2,1", '"3",3,"7","4815093/517/384"',
                    '2,1,"TL_LOG.DAT",1,2', "0,0,1,2,1", '2,"COM2:","X2","70",""', "1,40,25,6,2",
                    "3,30,2,11", "6,2,1,3"]
DEFAULT_INIT_LINE = "ATV0E0X2M1L1S7=15S11=70"
FIRST_NUMBER, FIRST_NAME = "5551234", "Pat"


def frame(kind, width):
    first, interior, last = FRAME[kind]
    return first + interior * width + last


def crlf(lines):
    return "".join(line + "\r\n" for line in lines)


def numbers_lines(entries):
    """The numbers file for up to five (selected, number, name) entries."""
    entries = list(entries) + [(False, "", "")] * (5 - len(entries))
    lines = []
    for selected, number, name in entries:
        lines += ["2" if selected else "1", f'"{number}"', f'"{name}"']
    return lines + [str(sum(1 for selected, _, _ in entries if selected))]


def prepared_files(settings=None, numbers=None):
    """Settings (line number -> replacement line) over the defaults, and the
    numbers file (one selected entry unless given); no reminders file, so
    start-up creates it with everything off."""
    lines = list(DEFAULT_SETTINGS)
    for number, line in (settings or {}).items():
        lines[number - 1] = line
    if numbers is None:
        numbers = [(True, FIRST_NUMBER, FIRST_NAME.ljust(18))]
    return {"TL_STNGS.dat": crlf(lines), "TL_NMBRS.DAT": crlf(numbers_lines(numbers))}


# ---- the clock and the date as the program shows them ------------------------

def clock_text(moment):
    """HH:MM of the moment in the 8-character 12-hour form of the status entries."""
    hour = moment.tm_hour % 12 or 12
    suffix = "AM" if moment.tm_hour < 12 else "PM"
    return f"{hour}:{moment.tm_min:02d} {suffix}".rjust(8)


def daily_log_name(moment):
    return f"TLLOG-{moment.tm_mday:02d}.{MONTHS[moment.tm_mon - 1]}"


def monthly_log_name(moment):
    return f"TLLOG.{MONTHS[moment.tm_mon - 1]}"


# ---- expected screens ----------------------------------------------------------

class Layout:
    def __init__(self):
        self.cells = [[" "] * COLUMNS for _ in range(ROWS)]

    def put(self, row, column, text):
        """Writes text from (row, column), both counted from 1."""
        if column + len(text) - 1 > COLUMNS:
            raise ValueError(f"{text!r} at column {column} runs past column {COLUMNS}")
        for offset, character in enumerate(text):
            self.cells[row - 1][column - 1 + offset] = character
        return self

    def loose(self, row, first, last):
        """Cells whose text is not fixed by the layout."""
        for column in range(first, last + 1):
            self.cells[row - 1][column - 1] = None
        return self

    def mismatches(self, rows):
        found = []
        for r in range(ROWS):
            for c in range(COLUMNS):
                want = self.cells[r][c]
                got = rows[r][c] if r < len(rows) and c < len(rows[r]) else "<none>"
                if want is not None and want != got:
                    found.append((r + 1, c + 1, want, got))
        return found


MENU_BAR_TEXTS = ["F1-About", "F2-Set Up", "F3-Call Log", "F4-Reminder", "F5-Simulate Call", "F10-Quit"]


def menu_bar_placements():
    """Row 1 of the main screen: the first item at column 2, each next one 3
    columns after the end of the one before, "F10-Quit" 4 columns after."""
    placements, column = [], 2
    for text in MENU_BAR_TEXTS:
        if text == "F10-Quit":
            column += 1
        placements.append((column, text))
        column += len(text) + 3
    return placements


def put_menu_bar(layout):
    for column, text in menu_bar_placements():
        layout.put(1, column, text)


def status_entry(number, clock, tail):
    """A status entry at a loop start: the indent, the call number, 6 blanks,
    the clock and the tail."""
    indent = 4 if number > 9 else 5
    return " " * indent + f" {number}" + " " * 6 + clock + tail


def waiting_entry(number, clock):
    return status_entry(number, clock, "    Waiting")


def main_screen(entries):
    """Menu bar, log panel and the status entries from row 8."""
    layout = Layout()
    put_menu_bar(layout)
    layout.put(2, 1, frame("top", 78))
    layout.put(3, 1, frame("divider", 78)).put(3, 28, " TELOMIRA LOG ")
    layout.put(4, 1, frame("divider", 78))
    layout.put(5, 1, frame("side", 78)).put(5, 5, " Call                 Ring")
    layout.put(6, 1, frame("side", 78)).put(6, 5, "Number     Time       Count          Result")
    layout.put(7, 1, frame("bottom", 78))
    for offset, entry in enumerate(entries):
        layout.put(8 + offset, 1, entry)
    return layout


def sub_menu(row1, row2):
    """A sub-menu screen: its texts on rows 1 and 2, everything else cleared."""
    layout = Layout()
    for row, placements in ((1, row1), (2, row2)):
        for column, text in placements:
            layout.put(row, column, text)
    return layout


SETTINGS_MENU = sub_menu(
    [(2, "Settings:"), (14, "F1-Phone Numbers"), (33, "F2-Call Pick Up Mode"), (56, "F3-Digital Message")],
    [(14, "F4-Dial Timing"), (33, "F5-Modem Settings"), (55, " ESC-Main Menu")])


def log_file_menu(mode_name, enabled):
    return sub_menu([(2, "Log File:"), (14, "F1-Set Path"), (28, "F2-Create New File:"), (47, mode_name),
                     (60, "F3 Log File is:"), (75, "ON" if enabled else "OFF")],
                    [(14, "ESC=Main Menu")])


def reminder_menu(power_fail_on, reminder_on):
    return sub_menu([(2, "Reminder:"), (15, "F1-Set Times"), (31, "F2-Power Fail is:"),
                     (48, " ON" if power_fail_on else "OFF"), (55, "F3-Reminder is:"),
                     (70, " ON" if reminder_on else "OFF")],
                    [(14, " ESC-Main Menu")])


def centred_window(layout, width, height):
    """The frame of the centred window; returns its first text row and its
    left column. Python's round() sends halves to the even neighbour too."""
    left, top = round(40 - width / 2), round(14 - height / 2)
    layout.put(top - 1, left, frame("top", width))
    for row in range(top, top + height):
        layout.put(row, left, frame("side", width))
    layout.put(top + height, left, frame("bottom", width))
    return top, left


def about_box(version="1.09s"):
    layout = Layout()
    put_menu_bar(layout)  # the box clears rows 2 to 25 only
    _, left = centred_window(layout, 40, 15)
    layout.put(7, 22, "Telomira").put(7, 30, "(tm)   " + " " * 11 + "Vers:" + version)
    layout.put(8, left, frame("divider", 40)).put(8, 37, " FROM ")
    for row in (9, 10, 11, 13, 14, 15, 16, 20):  # supplier lines and the rights notice
        layout.loose(row, left + 1, left + 40)
    layout.put(12, left, frame("rule", 40)).put(17, left, frame("rule", 40))
    layout.put(18, 36, "<Enter=OK>")
    layout.put(19, left, frame("divider", 40))
    return layout


def exit_screen():
    layout = Layout()
    top, _ = centred_window(layout, 40, 1)
    layout.put(top, 22, "Thank You for using Telomira!")
    return layout


# ---- reading the pane -----------------------------------------------------------

def pane_rows(session, history=False):
    """The pane as rows of exactly 80 cells (blanks kept). With history, the
    lines scrolled off the top come first: the picture a program leaves
    behind when it ends stays complete there."""
    args = ["capture-pane", "-p", "-N", "-t", "e2e"] + (["-S", "-"] if history else [])
    text = session.tmux(*args)
    rows = text.split("\n")
    if rows and rows[-1] == "":
        rows.pop()
    return [row.ljust(COLUMNS) for row in rows]


def describe(found, rows, limit=12):
    lines = [f"row {r} column {c}: expected {w!r}, shown {g!r}" for r, c, w, g in found[:limit]]
    if len(found) > limit:
        lines.append(f"... {len(found) - limit} more")
    return "\n".join(lines + ["---- screen ----"] + [f"{n + 1:2} |{row}|" for n, row in enumerate(rows)])


def wait_for_layout(session, expected, timeout=10, history=False, what="the expected screen"):
    """Waits until every fixed cell of the pane equals the expected layout;
    fails with the differing cells. Expected may be a function of the
    moment (a screen with a clock) or a list of layouts of which one must
    match (a clock that may have turned meanwhile)."""
    end = time.monotonic() + timeout
    while True:
        moment = time.localtime()
        if callable(expected):
            candidates = [expected(moment)]
        else:
            candidates = expected if isinstance(expected, list) else [expected]
        rows = pane_rows(session, history)
        found = min((layout.mismatches(rows) for layout in candidates), key=len)
        if not found:
            return moment
        if time.monotonic() >= end:
            raise harness.HarnessError(f"timed out after {timeout} s waiting for {what}:\n{describe(found, rows)}")
        time.sleep(0.1)


def wait_for_main_screen(session, entries_at=lambda clock: [waiting_entry(1, clock)], timeout=10):
    """Waits for the main screen with the entries made from the shown clock;
    returns that clock text."""
    moment = wait_for_layout(session, lambda m: main_screen(entries_at(clock_text(m))), timeout,
                             what="the main screen")
    return clock_text(moment)


def cells(session, row, column, length):
    return pane_rows(session)[row - 1][column - 1:column - 1 + length]


def wait_for_cells(session, row, column, text, timeout=10):
    """Waits until the text stands at (row, column)."""
    seen = [""]

    def shown():
        seen[0] = cells(session, row, column, len(text))
        return seen[0] == text
    try:
        session.wait_until(shown, timeout, f"{text!r} at row {row}, column {column}")
    except harness.HarnessError as problem:
        raise harness.HarnessError(f"{problem}; shown {seen[0]!r}\n{session.screen()}") from None


def wait_for_line(session, name, number, expected, timeout=10):
    """Waits until line `number` (from 1) of a data file reads `expected`
    (a text, or a set of texts of which any will do)."""
    seen = [None]
    accepted = expected if isinstance(expected, set) else {expected}

    def written():
        lines = session.file_lines(name)
        seen[0] = lines[number - 1] if len(lines) >= number else None
        return seen[0] in accepted
    try:
        session.wait_until(written, timeout, f"line {number} of {name} to read {expected!r}")
    except harness.HarnessError as problem:
        raise harness.HarnessError(f"{problem}; it reads {seen[0]!r}") from None


def file_bytes(session, name):
    with open(session.path(name), "rb") as f:
        return f.read()


def modem_lines(session, prefix):
    """The lines the emulator received that start with prefix, in order."""
    received = []
    for line in session.file_text("modem.log").splitlines():
        _, arrow, text = line.partition(" <- ")
        if arrow and text.startswith(prefix):
            received.append(text)
    return received


def start_on_main_screen(session):
    """Waits until the modem is initialised and the main screen is complete;
    returns the clock of the first entry."""
    session.wait_for_text("Waiting")
    session.wait_for_modem_line("ATV0E0")
    return wait_for_main_screen(session)


def send(session, *items):
    """Key names are pressed, anything else is typed literally."""
    for item in items:
        if item in harness.KEYS:
            session.keys(item)
        else:
            session.type(item)


def press(session, key, then):
    """Sends one key or text and waits for a text on the screen."""
    send(session, key)
    return session.wait_for_text(then)
