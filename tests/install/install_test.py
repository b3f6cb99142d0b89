"""cmake --install into a fresh prefix: the program, the modem emulator, the
manual page, the service script and the systemd user units are in place,
the installed program answers --version, the script runs the installed
program and both units (telomira.service, the template telomira@.service)
run the installed script, each with its own name.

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
    script = os.path.join(prefix, "bin", "telomira-service")
    if not os.access(script, os.X_OK):
        problems.append(f"the service script is not installed as {script}")
    else:
        with open(script) as f:
            if f"program='{program}'\n" not in f.read():
                problems.append(f"{script} does not run the installed program")
    for unit, name in (("telomira.service", "telomira"), ("telomira@.service", "telomira-%i")):
        path = os.path.join(prefix, "share", "systemd", "user", unit)
        if not os.path.exists(path):
            problems.append(f"the systemd user unit is not installed as {path}")
            continue
        with open(path) as f:
            text = f.read()
        start = [line for line in text.splitlines() if line.startswith("ExecStart=")]
        if start != [f"ExecStart='{script}' start {name} %h/{name} --syslog"] or "@TELOMIRA" in text:
            problems.append(f"{unit} does not run the installed script for {name}: {start}")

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
