#!/usr/bin/env python3
"""Checks that scripts/setup keeps its purposes apart.

`scripts/setup --list PURPOSE` must print each purpose's packages one a line; a package belongs
to one purpose; what a player's `run` installs holds no test, documentation or Windows tool; an
unknown purpose is refused.
  check_setup_purposes.py ROOT
"""
import pathlib
import re
import subprocess
import sys

root = pathlib.Path(sys.argv[1])
setup = root / "scripts" / "setup"
failures = []


def listed(*args):
    return subprocess.run(["bash", str(setup), "--list", *args], capture_output=True, text=True)


packages = {}
for purpose in ("run", "test", "windows"):
    result = listed(purpose)
    if result.returncode != 0:
        failures.append(f"--list {purpose} failed: {result.stderr.strip()}")
        continue
    lines = result.stdout.splitlines()
    packages[purpose] = lines
    if not lines:
        failures.append(f"--list {purpose} printed nothing")
    for line in lines:
        if not re.fullmatch(r"[a-z0-9][a-z0-9+.-]+", line):
            failures.append(f"--list {purpose} printed {line!r}, not one package name")

seen = {}
for purpose, names in packages.items():
    for name in names:
        if name in seen:
            failures.append(f"{name} is listed for both {seen[name]} and {purpose}")
        seen[name] = purpose

# A player's set-up: none of what only tests, the reference or the Windows build need.
not_for_players = re.compile(r"wine|mingw|valgrind|doxygen|graphviz|gtest|gmock|benchmark|"
                             r"googletest|xvfb|xdotool|lintian|clang|nasm|ninja")
for name in packages.get("run", []):
    if not_for_players.search(name):
        failures.append(f"--list run names {name}")
for wanted, purpose in (("libfltk1.3-dev", "run"), ("cmake", "run"), ("libgtest-dev", "test"),
                        ("doxygen", "test"), ("lintian", "test"), ("wine", "windows"),
                        ("g++-mingw-w64-x86-64-posix", "windows")):
    if wanted not in packages.get(purpose, []):
        failures.append(f"{wanted} is not listed for {purpose}")

for args in (["games"], []):
    if listed(*args).returncode == 0:
        failures.append(f"--list {' '.join(args)} was accepted")

for failure in failures:
    print("setup purposes:", failure, file=sys.stderr)
sys.exit(1 if failures else 0)
