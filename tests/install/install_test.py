"""cmake --install into a fresh prefix: the program, the modem emulator, the
manual page and the systemd user unit are in place, the installed program
answers --version and the unit runs the installed program.

usage: install_test.py CMAKE BUILD_DIR PREFIX SOURCE_DIR
"""

import os
import shutil
import subprocess
import sys


def main():
    cmake, build, prefix, source = sys.argv[1:5]
    shutil.rmtree(prefix, ignore_errors=True)
    done = subprocess.run([cmake, "--install", build, "--prefix", prefix],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
    print(done.stdout.decode(errors="replace"))
    problems = [] if done.returncode == 0 else [f"cmake --install ended with {done.returncode}"]

    program = os.path.join(prefix, "bin", "telomira")
    for path in (program, os.path.join(prefix, "bin", "telomira-modemsim")):
        if not os.access(path, os.X_OK):
            problems.append(f"not an installed program: {path}")
    manual = os.path.join(prefix, "share", "man", "man1", "telomira.1")
    with open(os.path.join(source, "doc", "telomira.1"), "rb") as f:
        if not os.path.exists(manual) or open(manual, "rb").read() != f.read():
            problems.append(f"the manual page is not installed as {manual}")
    unit = os.path.join(prefix, "share", "systemd", "user", "telomira.service")
    if not os.path.exists(unit):
        problems.append(f"the systemd user unit is not installed as {unit}")
    else:
        with open(unit) as f:
            start = [line for line in f if line.startswith("ExecStart=")]
        if len(start) != 1 or f"'{program}' --dir" not in start[0] or "@" in start[0]:
            problems.append(f"the unit does not run the installed program: {start}")

    if not problems:
        version = subprocess.run([program, "--version"], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                 stdin=subprocess.DEVNULL, cwd=prefix, timeout=20)
        shown = version.stdout.decode(errors="replace")
        if version.returncode != 0 or not shown.startswith("telomira ") or version.stderr:
            problems.append(f"the installed program's --version: {version.returncode} {shown!r} {version.stderr!r}")

    for problem in problems:
        print(f"FAILED: {problem}")
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
