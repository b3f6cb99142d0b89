"""A build for installing (cmake -DTELOMIRA_TESTS=OFF, as README's
"Installing" has it) builds the programs it installs and nothing more: no
test and no benchmark program. Asks CMake's file API for the executables
of a fresh configuration; nothing is built.

usage: build_without_tests_test.py CMAKE SOURCE_DIR
"""

import glob
import json
import os
import subprocess
import sys
import tempfile

INSTALLED = {"telomira", "telomira-modemsim"}


def executables(cmake, source, build):
    query = os.path.join(build, ".cmake", "api", "v1", "query", "codemodel-v2")
    os.makedirs(os.path.dirname(query))
    open(query, "w").close()
    done = subprocess.run([cmake, "-S", source, "-B", build, "-G", "Ninja", "-DTELOMIRA_TESTS=OFF"],
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=300)
    if done.returncode != 0:
        sys.exit(f"FAILED: cmake -DTELOMIRA_TESTS=OFF ended with {done.returncode}:\n{done.stdout.decode()}")
    found = set()
    for path in glob.glob(os.path.join(build, ".cmake", "api", "v1", "reply", "target-*.json")):
        with open(path) as f:
            target = json.load(f)
        if target["type"] == "EXECUTABLE":
            found.add(target["name"])
    return found


def main():
    cmake, source = sys.argv[1:3]
    with tempfile.TemporaryDirectory(prefix="telomira-no-tests-") as build:
        found = executables(cmake, source, build)
    if found != INSTALLED:
        print(f"FAILED: a build without tests makes {sorted(found)}, not {sorted(INSTALLED)}")
        sys.exit(1)
    print(f"builds {sorted(found)}")


if __name__ == "__main__":
    main()
