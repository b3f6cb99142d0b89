"""systemd-analyze verify on the installed units (see install_test.py): the
user units telomira.service, the template telomira@.service and an
instance of it, the log rotation's service and timer, and the example of a
system unit (verified as a system unit): no error and no warning, the
script they run and the manual pages they name found.
Skipped (status 77) where systemd-analyze is missing or cannot run.

usage: unit_verify_test.py PREFIX
"""

import os
import shutil
import subprocess
import sys
import tempfile

SKIP_STATUS = 77


def verify(unit, prefix, user):
    with tempfile.TemporaryDirectory(prefix="telomira-unit-") as runtime:
        os.chmod(runtime, 0o700)
        # A user manager needs its runtime directory, which a build machine
        # or a container without a login session lacks.
        # The installed manual page first, then the system's (logrotate's).
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime, MANPATH=os.path.join(prefix, "share", "man") + ":")
        command = ["systemd-analyze", *(["--user"] if user else []), "verify", unit]
        done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, env=env, timeout=60)
    return done.returncode, done.stdout.decode(errors="replace").strip()


def main():
    prefix = sys.argv[1]
    if shutil.which("systemd-analyze") is None:
        print("SKIPPED: systemd-analyze is not installed")
        sys.exit(SKIP_STATUS)
    units = os.path.join(prefix, "share", "systemd", "user")
    with tempfile.TemporaryDirectory(prefix="telomira-units-") as instances:
        # An instance of the template, as "systemctl --user start telomira@line2" loads it.
        instance = os.path.join(instances, "telomira@line2.service")
        shutil.copy(os.path.join(units, "telomira@.service"), instance)
        system_unit = os.path.join(prefix, "share", "doc", "telomira", "examples", "system", "telomira.service")
        checks = [(os.path.join(units, name), True) for name in
                  ("telomira.service", "telomira@.service", "telomira-logrotate.service",
                   "telomira-logrotate.timer")]
        checks += [(instance, True), (system_unit, False)]
        failed = False
        for unit, user in checks:
            status, output = verify(unit, prefix, user)
            if "Failed to initialize manager" in output and user:
                status, output = verify(unit, prefix, user=False)
            if "Failed to initialize manager" in output:
                print(f"SKIPPED: systemd-analyze cannot run here: {output}")
                sys.exit(SKIP_STATUS)
            # verify reports a setting it cannot read as a warning and still
            # ends with 0: any output is a fault of the unit.
            if status != 0 or output:
                print(f"FAILED: systemd-analyze verify {unit} ended with {status}:\n{output}")
                failed = True
            else:
                print(f"{unit}: verified")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
