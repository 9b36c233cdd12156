#!/usr/bin/env python3
"""Lets Doxygen read the toolkit's headers as they are written.

The headers document with plain // lines: a lead comment after #pragma once that says what the
file's main class is for, and a comment line or two above each declaration. This filter turns
those into Doxygen comments on the fly, keeping every line where it is so that warnings point at
the real line: #pragma once becomes the file's @file line, comment runs above declarations
become /// runs, section banners (// ---- name ----) stay plain, and the lead comment is
repeated at the end of the file as the documentation of the class named after the file.
Everything a header declares outside a class joins the group of its folder (docs/folders.dox),
so that the reference lists the classes by folder; ranges written "1 .. N" keep their summary
sentence whole.
"""
import pathlib
import re
import sys

path = pathlib.Path(sys.argv[1])
lines = path.read_text(errors="replace").split("\n")
comment = re.compile(r"^(\s*)//(?!/)(.*)$")
banner = re.compile(r"^\s*//\s*-{2,}")


def keep_ranges(text):
    """Doxygen ends a summary sentence at ".. " as at ". ", which cuts "1 .. 64" short; a
    non-breaking space after the dots reads the same and ends nothing. Code spans stay."""
    parts = text.split("`")
    for k in range(0, len(parts), 2):
        parts[k] = re.sub(r"(?<!\.)\.\.(?!\.) ", "..&nbsp;", parts[k])
    return "`".join(parts)


folder = path.parent.name
out = list(lines)
lead = []
i = 0
while i < len(lines):
    if lines[i].strip() == "#pragma once":
        out[i] = "/// @file"
        j = i + 1
        while j < len(lines) and comment.match(lines[j]):
            lead.append(comment.match(lines[j]).group(2))
            j += 1
        lead = [keep_ranges(text) for text in lead]
        for k, text in enumerate(lead):
            out[i + 1 + k] = "///" + text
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
            indent = comment.match(lines[i]).group(1)
            for k in range(i, j):
                m = comment.match(lines[k])
                out[k] = m.group(1) + "///" + keep_ranges(m.group(2))
            # What a header declares outside any class joins its folder's group.
            if not indent and not follower.startswith("namespace"):
                out[j - 1] += " @ingroup " + folder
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
    out.append("/// @ingroup " + folder)

sys.stdout.write("\n".join(out))
