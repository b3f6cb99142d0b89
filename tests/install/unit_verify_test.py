"""systemd-analyze verify on the installed user units (see install_test.py),
telomira.service, the template telomira@.service and an instance of it: no
error and no warning, the script they run and the manual page they name
found under the prefix.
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
        env = dict(os.environ, XDG_RUNTIME_DIR=runtime, MANPATH=os.path.join(prefix, "share", "man"))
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
        failed = False
        for unit in (os.path.join(units, "telomira.service"), os.path.join(units, "telomira@.service"), instance):
            status, output = verify(unit, prefix, user=True)
            if "Failed to initialize manager" in output:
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
