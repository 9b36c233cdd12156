#!/usr/bin/env python3
"""Fails when a platform, audio or GL header is included outside the folders that own it."""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
include = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]', re.M)

# header pattern -> folders (relative to the root) allowed to include it
rules = [
    (re.compile(r"^(unistd\.h|windows\.h|X11/.*|sys/.*|fontconfig/.*|dlfcn\.h|pthread\.h)$"),
     ["toolkit/platform"]),
    (re.compile(r"^(AL/.*|al\.h|alc\.h|alut\.h|vorbis/.*)$"), ["toolkit/audio"]),
    (re.compile(r"^(GL/.*|FL/gl\.h|FL/glu\.h|FL/glut\.H|OpenGL/.*)$"),
     ["toolkit/render", "toolkit/app"]),
]
scanned = ["toolkit", "game", "examples"]

failures = []
for top in scanned:
    for path in sorted((root / top).rglob("*")):
        if path.suffix not in (".h", ".hpp", ".cpp", ".cc", ".c"):
            continue
        rel = path.relative_to(root).as_posix()
        for header in include.findall(path.read_text(errors="replace")):
            for pattern, allowed in rules:
                if pattern.match(header) and not any(rel.startswith(a + "/") for a in allowed):
                    failures.append(f"{rel}: includes <{header}>, allowed only in {', '.join(allowed)}")

for line in failures:
    print(line)
sys.exit(1 if failures else 0)
