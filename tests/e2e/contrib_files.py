"""The files of contrib/ as cmake --install writes them (the service script,
the systemd units, the log rotation), written into a prefix of the test's
own by the same script, contrib/install_contrib.cmake; the prefix's
bin/telomira is the binary under test."""

import os
import shutil
import subprocess

import harness

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


class Installed:
    def __init__(self, prefix):
        self.prefix = prefix
        os.makedirs(os.path.join(prefix, "bin"))
        os.symlink(harness.Session.telomira_path, os.path.join(prefix, "bin", "telomira"))
        environment = dict(os.environ)
        environment.pop("DESTDIR", None)
        done = subprocess.run([shutil.which("cmake") or "cmake", f"-DCMAKE_INSTALL_PREFIX={prefix}",
                               f"-DTELOMIRA_SOURCE_DIR={os.path.abspath(SOURCE)}", "-DTELOMIRA_BINDIR=bin",
                               "-DTELOMIRA_DATADIR=share", "-DTELOMIRA_DOCDIR=share/doc/telomira",
                               "-P", os.path.join(SOURCE, "contrib", "install_contrib.cmake")],
                              env=environment, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=60)
        if done.returncode != 0:
            raise harness.HarnessError(f"install_contrib.cmake: {done.stdout.decode(errors='replace')}")
        self.script = os.path.join(prefix, "bin", "telomira-service")
        self.user_units = os.path.join(prefix, "share", "systemd", "user")
        self.system_unit = os.path.join(prefix, "share", "doc", "telomira", "examples", "system",
                                        "telomira.service")
        self.logrotate_conf = os.path.join(prefix, "share", "telomira", "logrotate.conf")

    def user_unit(self, name):
        return os.path.join(self.user_units, name)
