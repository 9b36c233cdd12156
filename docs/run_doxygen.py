#!/usr/bin/env python3
"""Builds the API reference and keeps it honest.

Runs Doxygen on the configured Doxyfile. Every warning fails the build (an undocumented public
class, a broken reference, a bad command), except a public member without a comment of its own:
those are written to undocumented.txt beside the output and counted, since many are overloads
and fields that their class's comment already explains.
  run_doxygen.py DOXYGEN DOXYFILE OUTPUT_DIR
"""
import pathlib
import re
import shutil
import subprocess
import sys

doxygen, doxyfile, output = sys.argv[1], pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[3])
output.mkdir(parents=True, exist_ok=True)
# Pages of a header or guide that is gone would stay and be installed with the rest.
shutil.rmtree(output / "html", ignore_errors=True)
run = subprocess.run([doxygen, str(doxyfile)], cwd=output, capture_output=True, text=True)
lines = [line for line in run.stderr.splitlines() if line.strip()]
member = re.compile(r"warning: Member .* is not documented\.$")
members = [line for line in lines if member.search(line)]
failures = [line for line in lines if not member.search(line)]
(output / "undocumented.txt").write_text("".join(line + "\n" for line in members))
for line in failures:
    print(line, file=sys.stderr)
if run.returncode != 0 or failures:
    print(f"docs: {len(failures)} warnings, doxygen exit {run.returncode}", file=sys.stderr)
    sys.exit(1)
print(f"docs: {output / 'html' / 'index.html'}; {len(members)} members documented only by "
      f"their class (undocumented.txt)")
