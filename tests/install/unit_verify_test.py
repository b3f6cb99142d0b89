"""systemd-analyze verify on the installed user unit (see install_test.py):
no error and no warning, the manual page it names found under the prefix.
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
    unit = os.path.join(prefix, "share", "systemd", "user", "telomira.service")
    status, output = verify(unit, prefix, user=True)
    if "Failed to initialize manager" in output:
        status, output = verify(unit, prefix, user=False)
        if "Failed to initialize manager" in output:
            print(f"SKIPPED: systemd-analyze cannot run here: {output}")
            sys.exit(SKIP_STATUS)
    # verify reports a setting it cannot read as a warning and still ends
    # with 0: any output is a fault of the unit.
    if status != 0 or output:
        print(f"FAILED: systemd-analyze verify {unit} ended with {status}:\n{output}")
        sys.exit(1)
    print(f"{unit}: verified")


if __name__ == "__main__":
    main()
