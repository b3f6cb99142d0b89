"""cmake --install into a fresh prefix: the program, the modem emulator, the
manual page, the service script, the systemd user units, the example of a
system unit and the log rotation are in place, the installed program
answers --version, the script and the emulator answer --help, the script
runs the installed program, every unit runs
the installed script with its own name and data directory, and the
rotation's service and the crontab line in its configuration name the
installed configuration.

usage: install_test.py CMAKE BUILD_DIR PREFIX SOURCE_DIR
"""

import os
import shutil
import subprocess
import sys


def read(path, problems):
    """The text of an installed file; "" and a problem when it is missing."""
    try:
        with open(path) as f:
            return f.read()
    except OSError as error:
        problems.append(f"not installed: {path}: {error.strerror}")
        return ""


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
    units = os.path.join(prefix, "share", "systemd", "user")
    system_unit = os.path.join(prefix, "share", "doc", "telomira", "examples", "system", "telomira.service")
    for path, name, data in ((os.path.join(units, "telomira.service"), "telomira", "%h/telomira"),
                             (os.path.join(units, "telomira@.service"), "telomira-%i", "%h/telomira-%i"),
                             (system_unit, "telomira", "%S/telomira")):
        text = read(path, problems)
        start = [line for line in text.splitlines() if line.startswith("ExecStart=")]
        if start != [f"ExecStart='{script}' start {name} {data} --syslog-ident {name}"] or "@TELOMIRA" in text:
            problems.append(f"{path} does not run the installed script for {name}: {start}")
        if not {"Type=notify", "NotifyAccess=all", "WatchdogSec=3min"} <= set(text.splitlines()):
            problems.append(f"{path} is not told by the program when it watches the line, nor watched")
    if not {"User=telomira", "SupplementaryGroups=dialout"} <= set(read(system_unit, problems).splitlines()):
        problems.append(f"{system_unit} does not run as the user telomira in the group dialout")
    configuration = os.path.join(prefix, "share", "telomira", "logrotate.conf")
    if f"logrotate.state '{configuration}'" not in read(configuration, problems):
        problems.append(f"the crontab line of {configuration} does not name it")
    rotation = read(os.path.join(units, "telomira-logrotate.service"), problems)
    if f"ExecStart=logrotate -s %S/telomira/logrotate.state '{configuration}'" not in rotation.splitlines():
        problems.append(f"telomira-logrotate.service does not rotate by {configuration}")
    read(os.path.join(units, "telomira-logrotate.timer"), problems)

    if not problems:
        version = subprocess.run([program, "--version"], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                 stdin=subprocess.DEVNULL, cwd=prefix, timeout=20)
        shown = version.stdout.decode(errors="replace")
        if version.returncode != 0 or not shown.startswith("telomira ") or version.stderr:
            problems.append(f"the installed program's --version: {version.returncode} {shown!r} {version.stderr!r}")

        # The installed helpers' --help: their usage on stdout, status 0.
        for helper, usage in (("telomira-service", "telomira-service stop NAME [PID]"),
                              ("telomira-modemsim", "usage: telomira-modemsim")):
            done = subprocess.run([os.path.join(prefix, "bin", helper), "--help"], stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, stdin=subprocess.DEVNULL, timeout=20)
            if done.returncode != 0 or usage not in done.stdout.decode(errors="replace") or done.stderr:
                problems.append(f"{helper} --help: {done.returncode} {done.stdout[:200]!r} {done.stderr!r}")

    for problem in problems:
        print(f"FAILED: {problem}")
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
