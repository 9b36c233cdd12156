#!/usr/bin/env python3
"""Lets Doxygen read the toolkit's headers as they are written.

The headers document with plain // lines: a lead comment after #pragma once that says what the
file's main class is for, and a comment line or two above each declaration. This filter turns
those into Doxygen comments on the fly, keeping every line where it is so that warnings point at
the real line: #pragma once becomes the file's @file line, comment runs above declarations
become /// runs, section banners (// ---- name ----) stay plain, and the lead comment is
repeated at the end of the file as the documentation of the class named after the file.
"""
import pathlib
import re
import sys

path = pathlib.Path(sys.argv[1])
lines = path.read_text(errors="replace").split("\n")
comment = re.compile(r"^(\s*)//(?!/)(.*)$")
banner = re.compile(r"^\s*//\s*-{2,}")

out = list(lines)
lead = []
i = 0
while i < len(lines):
    if lines[i].strip() == "#pragma once":
        out[i] = "/// @file"
        j = i + 1
        while j < len(lines) and comment.match(lines[j]):
            lead.append(comment.match(lines[j]).group(2))
            out[j] = "///" + comment.match(lines[j]).group(2)
            j += 1
        i = j
        continue
    match = comment.match(lines[i])
    if match and not banner.match(lines[i]):
        # A run of comment lines documents what follows it directly; one followed by a blank
        # line, a brace or nothing is a remark, not documentation.
        j = i
        while j < len(lines) and comment.match(lines[j]) and not banner.match(lines[j]):
            j += 1
        follower = lines[j].strip() if j < len(lines) else ""
        if follower and not follower.startswith("}") and not follower.startswith("#"):
            for k in range(i, j):
                m = comment.match(lines[k])
                out[k] = m.group(1) + "///" + m.group(2)
        i = j
        continue
    i += 1

# The class named after the file (zt_Model in Model.h, ztut_GameWindow in GameWindow.h).
stem = path.stem
main = None
for line in lines:
    m = re.match(r"^(?:class|struct)\s+((?:zt_|ztut_)" + re.escape(stem) + r")\b(?!\s*;)", line)
    if m:
        main = m.group(1)
        break
if main and lead:
    out.append("/// @class " + main)
    out.extend("///" + text for text in lead)

sys.stdout.write("\n".join(out))
