#!/usr/bin/env python3
"""Checks that the folders of src/ layer: each includes only itself and the
folders below it,

    platform < core < store < modem < calls < ui < app

platform/linux, the only code that calls the operating system, may include
itself and platform; only app (which builds the real platform) includes it,
and only it includes system headers (<unistd.h>, <curses.h> ...).
Nothing in ui calls a save or a modem command: app carries those out.
Nothing below ui draws on the screen (core keeps the status panel's text,
ui paints it): core, store, modem and calls call none of the Screen's
drawing operations.
No source file includes a header that leads back to its own header through
the includes of headers.
A setting whose values core/setting_values.h names is compared with the
names, not with plain numbers.
Below ui, only the Program itself (core/program.*) and the outlets of the
events that its wait looks after (core/event_outlets.* and the outlets it
lists) name the Program: the rest takes what it uses (the state, the files,
the watched line of calls/line.h, the modem's reports).
The serial port is the Modem's: outside platform, modem and app (which hands
the port to the watched line), no code reaches for the platform's serial
device.

Curses output only at start-up and the end: only platform/linux/real_curses.h
includes <curses.h>, and only platform/linux/curses_session.cpp (the start
and the end of curses) calls curses output (refresh, clear, addstr, move,
endwin ...); every picture between is the program's own.

Prints every offending include as file:line and exits 1; exits 0 when the
tree is clean. With --graph it prints the include graph between folders
(from, to, count) instead of checking.
"""

import argparse
import collections
import pathlib
import re
import sys

LAYERS = ["platform", "core", "store", "modem", "calls", "ui", "app"]
RANK = {name: rank for rank, name in enumerate(LAYERS)}
LINUX = "platform/linux"

QUOTED = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SYSTEM = re.compile(r"^\s*#\s*include\s+<([^>]+\.h)>")


def folder_of(relative):
    """The layer a path below src/ belongs to, or None for an unknown one."""
    parts = pathlib.PurePosixPath(relative).parts
    if len(parts) < 2:
        return None
    if parts[0] == "platform" and len(parts) > 2 and parts[1] == "linux":
        return LINUX
    return parts[0] if parts[0] in RANK else None


def allowed(source, target):
    if source == LINUX:
        return target in (LINUX, "platform")
    if target == LINUX:
        return source == "app"
    return RANK[target] <= RANK[source]


def scan(src):
    """Yields (path, line number, source folder, included text, kind)."""
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        relative = path.relative_to(src).as_posix()
        source = folder_of(relative)
        for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            quoted = QUOTED.match(line)
            if quoted:
                yield path, number, source, quoted.group(1), "quoted"
                continue
            system = SYSTEM.match(line)
            if system:
                yield path, number, source, system.group(1), "system"


def problems(src):
    found = []
    for path, number, source, included, kind in scan(src):
        where = f"{path}:{number}"
        if source is None:
            found.append(f"{where}: the file lies in no layer of src/")
        elif kind == "system":
            if source != LINUX:
                found.append(f"{where}: <{included}> is operating-system code; it belongs in src/{LINUX}/")
        else:
            target = folder_of(included)
            if target is None:
                found.append(f'{where}: "{included}" names no layer ({", ".join(LAYERS)})')
            elif not allowed(source, target):
                found.append(f'{where}: {source} includes "{included}" from {target}, which it may not')
    return found


# ---- curses output only at start-up and the end ----------------------------

CURSES_HEADER = "platform/linux/real_curses.h"
CURSES_SESSION = "platform/linux/curses_session.cpp"
CURSES_INCLUDE = re.compile(r"^(?:n?curses|ncursesw/.*)\.h$")
# The curses calls that paint or move things on the terminal, or start and
# end its use.
CURSES_OUTPUT = (
    "initscr newterm endwin refresh wrefresh doupdate wnoutrefresh redrawwin wredrawln touchwin "
    "clear wclear erase werase clrtobot wclrtobot clrtoeol wclrtoeol "
    "addch waddch mvaddch mvwaddch add_wch wadd_wch mvadd_wch addstr waddstr mvaddstr mvwaddstr "
    "addnstr waddnstr addwstr waddwstr mvaddwstr printw wprintw mvprintw mvwprintw "
    "insch winsch insstr delch wdelch insertln deleteln scrl wscrl echochar wechochar "
    "move wmove curs_set beep flash bkgd wbkgd attron wattron attrset wattrset border box "
    "putp tputs vidattr vid_attr mvcur resizeterm resize_term"
).split()
CURSES_CALL = re.compile(r"(?<![\w.>:])(?:::)?(" + "|".join(CURSES_OUTPUT) + r")\s*\(")


def curses_output_problems(src):
    """Curses reached otherwise than through real_curses.h, and curses output
    called outside the start and the end of curses."""
    found = []
    for path, number, source, included, kind in scan(src):
        relative = path.relative_to(src).as_posix()
        if kind == "system" and CURSES_INCLUDE.match(included) and relative != CURSES_HEADER:
            found.append(f"{path}:{number}: <{included}> is included only by {CURSES_HEADER}")
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        relative = path.relative_to(src).as_posix()
        if relative == CURSES_SESSION:
            continue
        text = path.read_text(encoding="utf-8", errors="replace")
        if not re.search(r'#\s*include\s+"' + re.escape(CURSES_HEADER) + '"', text):
            continue
        for number, line in enumerate(text.splitlines(), 1):
            call = CURSES_CALL.search(line.split("//", 1)[0])
            if call:
                found.append(f"{path}:{number}: curses output {call.group(1)}() outside the start-up and the end"
                             f" of curses ({CURSES_SESSION})")
    return found


# ui decides, app carries out: nothing in src/ui/ writes a data file or the
# log, or talks to the modem. The names come from the headers of the layers
# that do it: every function of src/store/ whose name begins with "save",
# "append" or "replace", and every function of src/modem/ but the one that
# only builds a text from the settings.
UI_LAYER = "ui"
WRITES_FILES = re.compile(r"^(save|append|replace)[A-Z]")
BUILDS_ONLY = {"buildComOpenString"}
DECLARED = re.compile(r"^(?:\[\[\w+\]\]\s*)?(?:(?:inline|constexpr|static)\s+)*[\w:<>,]+[\s&*]+([a-z]\w*)\s*\(")
# An operation a class declares in its public part (one it defines right
# there, an accessor, changes nothing outside it).
MEMBER_DECLARED = re.compile(r"^    (?:\[\[\w+\]\]\s*)?[\w:<>,]+[\s&*]+([a-z]\w*)\s*\([^{]*$")
ACCESS = re.compile(r"^(public|protected|private):")
CLASS_START = re.compile(r"^(?:class|struct)\s+\w+[^;]*$")
COMMENT = re.compile(r"//.*$")


def declared_functions(headers):
    """The names of the functions declared at the start of a line in the
    headers, and of the operations their classes declare in public."""
    names = set()
    for header in headers:
        public = False
        for line in header.read_text(encoding="utf-8", errors="replace").splitlines():
            if CLASS_START.match(line):
                public = line.startswith("struct")
            access = ACCESS.match(line)
            if access:
                public = access.group(1) == "public"
            declared = DECLARED.match(line) or (public and MEMBER_DECLARED.match(line))
            if declared:
                names.add(declared.group(1))
    return names


def carried_out_in_ui(src):
    """Each call in src/ui/ of a save or a modem command, as file:line."""
    saves = {name for name in declared_functions(sorted((src / "store").glob("*.h"))) if WRITES_FILES.match(name)}
    commands = declared_functions(sorted((src / "modem").glob("*.h"))) - BUILDS_ONLY
    effects = {name: "writes a file" for name in saves}
    effects.update({name: "is a modem command" for name in commands})
    if not effects:
        return []
    call = re.compile(r"\b(" + "|".join(sorted(effects)) + r")\s*\(")
    return [f"{path}:{number}: ui calls {name}, which {effects[name]}; app carries out what ui asks for"
            for path, number, name in calls_in(src / UI_LAYER, call)]


def calls_in(folder, call):
    """(file, line number, name) of each match of `call` in the code (not the
    comments) of the sources below the folder."""
    for path in sorted(folder.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        for number, line in enumerate(path.read_text(encoding="utf-8", errors="replace").splitlines(), 1):
            for name in call.findall(COMMENT.sub("", line)):
                yield path, number, name


# Lower layers report, ui draws: the Screen's operations that change the
# picture (platform/screen.h), called from a layer between platform and ui.
SCREEN_DRAWING = ("setTextWindow clearWindow setColours moveCursor showCursor writeText newLine scrollWindow").split()
SCREEN_DRAWING_CALL = re.compile(r"[.>](" + "|".join(SCREEN_DRAWING) + r")\s*\(")
DRAWS_NOTHING = ["core", "store", "modem", "calls"]


def drawing_below_ui(src):
    """Each call of a Screen drawing operation in a layer below ui, as file:line."""
    return [f"{path}:{number}: {layer} draws on the screen ({name}); ui paints what it reports"
            for layer in DRAWS_NOTHING for path, number, name in calls_in(src / layer, SCREEN_DRAWING_CALL)]


# No knot of includes: a source file includes no header that leads, through
# the includes of headers, back to the file's own header. A header that
# took in the parts whose code takes it in (core/program.h and the outlets
# of the events) would make every change of a part rebuild all that
# includes the header.
def includes_leading_back(src):
    """Each include of a .cpp whose header reaches the .cpp's own header, as file:line."""
    included = collections.defaultdict(list)
    for path, number, _, target, kind in scan(src):
        if kind == "quoted":
            included[path.relative_to(src).as_posix()].append((number, target))

    def leads_to(start, goal):
        seen, todo = {start}, [start]
        while todo:
            for _, target in included[todo.pop()]:
                if target == goal:
                    return True
                if target not in seen:
                    seen.add(target)
                    todo.append(target)
        return False

    found = []
    for source, targets in sorted(included.items()):
        own = source[:-len(".cpp")] + ".h" if source.endswith(".cpp") else None
        for number, target in targets:
            if own and target != own and leads_to(target, own):
                found.append(f"{src / source}:{number}: \"{target}\" leads back to \"{own}\" through its includes")
    return found


# One spelling of each value: a field whose values core/setting_values.h
# names is compared with those names, never with the plain numbers they
# stand for (a search for PickUpMode::tollSaver finds every place that
# decides by it). The comment lines right above each namespace of the header
# (the outer one has none) name the fields of State that hold its values;
# element 0 of an array (the count in numberSelected) is no setting.
SETTING_VALUES = "core/setting_values.h"
STATE = "core/state.h"
NAMESPACE = re.compile(r"^namespace\s+(\w+)\s*\{")
CAMEL_CASE = re.compile(r"\b[a-z]+(?:[A-Z][a-z0-9]*)+\b")
MEMBER = re.compile(r"^\s+[\w:]+(?:<.*>)?\s*&?\s+([a-z]\w*)\s*(?:[={;]|\(\))")
CODE_NOISE = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)
COMPARISON = r"(?<![-<>=!])(?:==|!=|<=|>=|<|>)(?![<>=])"
NUMBER = r"-?\d+(?![\w.])"


def named_settings(src):
    """(fields, problems): the fields of State whose values the header names,
    and each name in its lists that State does not hold."""
    header, state = src / SETTING_VALUES, src / STATE
    if not header.is_file() or not state.is_file():
        return set(), []
    members = {m.group(1) for line in state.read_text(encoding="utf-8").splitlines() for m in [MEMBER.match(line)] if m}
    fields, found, comment = set(), [], []
    for number, line in enumerate(header.read_text(encoding="utf-8").splitlines(), 1):
        if line.startswith("//"):
            comment.append((number, line))
            continue
        namespace = NAMESPACE.match(line)
        if namespace and comment:
            named = [(at, name) for at, text in comment for name in CAMEL_CASE.findall(text)]
            held = {name for _, name in named if name in members}
            if not held:
                found.append(f"{header}:{number}: the comment above namespace {namespace.group(1)} names no field of"
                             " State that holds its values")
            found += [f"{header}:{at}: {name} is no field of State" for at, name in named if name not in members]
            fields |= held
        comment = []
    return fields, found


def raw_setting_comparisons(src):
    """Each comparison of a named setting with a plain number, as file:line."""
    fields, found = named_settings(src)
    if not fields:
        return found
    field = r"\b(" + "|".join(sorted(fields)) + r")\b(?:\s*\(\s*\))?(?:\s*\[(?!\s*0\s*\])[^\]]*\]|(?!\s*\[))"
    forward = re.compile(field + r"\s*" + COMPARISON + r"\s*(" + NUMBER + ")")
    backward = re.compile(r"(?<![\w.])(" + NUMBER + r")\s*(?:==|!=)\s*(?:\w+\s*(?:\.|->)\s*)*" + field)
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        code = CODE_NOISE.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), path.read_text(encoding="utf-8", errors="replace"))
        hits = [(m.start(), m.group(1), m.group(2)) for m in forward.finditer(code)]
        hits += [(m.start(), m.group(2), m.group(1)) for m in backward.finditer(code)]
        for at, name, value in sorted(hits):
            found.append(f"{path}:{code.count(chr(10), 0, at) + 1}: {name} is compared with {value};"
                         f" {SETTING_VALUES} names its values")
    return found


# Below ui, the Program is named only where it is the job: the Program
# itself, and the outlets of the events, which its wait looks after at every
# step with the platform's services (core/event_outlets.h lists them: the
# headers it includes from core, and their sources). Everything else below
# ui takes what it uses, so that it runs without a Program (the watched line
# of calls/line.h on a plain clock, the modem with its reports).
BELOW_UI = ["core", "store", "modem", "calls"]
PROGRAM_NAMED = re.compile(r"\bProgram\b")
PROGRAM_ITSELF = ["core/program.h", "core/program.cpp", "core/events.h"]
OUTLETS_LIST = "core/event_outlets.h"


def program_is_the_job(src):
    """The files below ui that may name the Program, relative to src."""
    allowed = set(PROGRAM_ITSELF)
    outlets = src / OUTLETS_LIST
    if outlets.is_file():
        listed = [OUTLETS_LIST] + [m.group(1) for line in outlets.read_text(encoding="utf-8").splitlines()
                                   for m in [QUOTED.match(line)] if m and m.group(1).startswith("core/")]
        for header in listed:
            allowed |= {header, header[:-len(".h")] + ".cpp"}
    return allowed


def code_of(path):
    """The text of a source with its comments and strings blanked, lines kept."""
    text = path.read_text(encoding="utf-8", errors="replace")
    return CODE_NOISE.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), text)


def program_below_ui(src):
    """Each line below ui outside the Program's own files that names the Program, as file:line."""
    allowed = program_is_the_job(src)
    found = []
    for layer in BELOW_UI:
        for path in sorted((src / layer).rglob("*")):
            relative = path.relative_to(src).as_posix()
            if path.suffix not in (".h", ".cpp") or not path.is_file() or relative in allowed:
                continue
            for number, line in enumerate(code_of(path).splitlines(), 1):
                if PROGRAM_NAMED.search(line):
                    found.append(f"{path}:{number}: {layer} names the Program; below ui only the Program and the"
                                 f" outlets of the events do ({OUTLETS_LIST}): take what is used instead")
    return found


# The serial port is the Modem's: only platform (which models it), modem
# (which owns it) and app (which hands it to the watched line and gives it
# back at the very end) reach for the platform's serial device; the others
# ask the Modem (open, device, carrier).
PORT_OWNERS = {"platform", LINUX, "modem", "app"}
PORT_NAMED = re.compile(r"\bplatform\s*(?:\.|->)\s*serial\b")


def port_around_the_modem(src):
    """Each use of the platform's serial device outside its owners, as file:line."""
    found = []
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        layer = folder_of(path.relative_to(src).as_posix())
        if layer is None or layer in PORT_OWNERS:
            continue
        for number, line in enumerate(code_of(path).splitlines(), 1):
            if PORT_NAMED.search(line):
                found.append(f"{path}:{number}: {layer} reaches the serial port; it is the Modem's (modem/modem.h)")
    return found


def graph(src):
    edges = collections.Counter()
    for _, _, source, included, kind in scan(src):
        if kind == "quoted":
            edges[(source or "?", folder_of(included) or "?")] += 1
    order = {name: rank for rank, name in enumerate(["platform", LINUX] + LAYERS[1:])}
    for (source, target), count in sorted(edges.items(), key=lambda e: (order.get(e[0][0], 99), order.get(e[0][1], 99))):
        print(f"{source:15} -> {target:15} {count:3}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("src", nargs="?", default=pathlib.Path(__file__).resolve().parents[2] / "src")
    parser.add_argument("--graph", action="store_true", help="print the include graph between folders")
    args = parser.parse_args()
    src = pathlib.Path(args.src)
    if not src.is_dir():
        print(f"{src}: not a directory", file=sys.stderr)
        return 2
    if args.graph:
        graph(src)
        return 0
    found = (problems(src) + curses_output_problems(src) + carried_out_in_ui(src) + drawing_below_ui(src)
             + includes_leading_back(src) + raw_setting_comparisons(src) + program_below_ui(src)
             + port_around_the_modem(src))
    for problem in found:
        print(problem)
    if found:
        print(f"{len(found)} problem(s) break the layers", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
