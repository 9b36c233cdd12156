#!/usr/bin/env python3
"""Checks the built API reference as a user browses it.

- every folder of toolkit/layers.txt has a page of its own with its purpose, and every public
  class of the folder's headers is listed there;
- the classes a user creates list the calls they inherit among their own members;
- no summary line is cut short (Doxygen ends one at ".. " as at ". ");
- the main page links every guide in docs/guides, and each guide quotes or names a program of
  examples/, which the build compiles.
  check_docs.py SOURCE_DIR HTML_DIR
"""
import html
import pathlib
import re
import sys

source, pages = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
failures = []


def page(name):
    path = pages / name
    if not path.exists():
        failures.append(f"no page {name}")
        return ""
    return path.read_text(errors="replace")


def doxygen_name(name):
    return name.replace("_", "__")


# ---- a page per folder, with its classes ----------------------------------------------------
folders = [line.split(":")[0].strip() for line in (source / "toolkit/layers.txt").read_text().splitlines()
           if re.match(r"^[a-z]+:", line)]
declaration = re.compile(r"^(?:class|struct)\s+((?:zt_|ztut_)\w+)\b(?![^{]*;)", re.M)
for folder in folders:
    group = page(f"group__{folder}.html")
    if not group:
        continue
    details = group.split('id="details"')
    purpose = re.search(r"<p\s*>(.*?)</p>", details[1], re.S) if len(details) > 1 else None
    if not purpose or len(re.sub(r"<[^>]+>", "", purpose.group(1)).strip()) < 40:
        failures.append(f"the page of {folder} says nothing of its purpose")
    for header in sorted((source / "toolkit/zt" / folder).glob("*.h")):
        if header.name.endswith("_internal.h"):
            continue
        for name in declaration.findall(header.read_text()):
            if f'href="class{doxygen_name(name)}.html"' not in group and \
                    f'href="struct{doxygen_name(name)}.html"' not in group:
                failures.append(f"{name} ({header.name}) is not listed on the page of {folder}")

# ---- inherited calls on the classes a user creates --------------------------------------------
inherited = {
    "ztut_SphereModel": ["glMoveTo", "glTranslate", "loRotate", "setMaterial", "setParent"],
    "ztut_BlockModel": ["glMoveTo", "glTranslate", "setMaterial"],
    "ztut_SpriteModel": ["glMoveTo", "setParent"],
    "zt_AudioWavBuffer": ["setLoopMode", "pause", "getMaxPcmBytes"],
}
for name, calls in inherited.items():
    members = page(f"class{doxygen_name(name)}.html")
    summary = members.split('<div class="memitem">')[0]
    for call in calls:
        # A row of the class's own list, not one of the folded "inherited from" rows; a member
        # with a comment of its own is a link, one without is in bold.
        if not re.search(r'<tr class="memitem:[^" ]*">(?:(?!</tr>).)*class="memItemRight"[^>]*>'
                         r"(?:<b>|<a [^>]*>)" + call + r"</(?:b|a)>", summary, re.S):
            failures.append(f"{name}'s page does not list {call} among its members")

# ---- summaries whole ---------------------------------------------------------------------------
for path in sorted(pages.glob("*.html")):
    for match in re.finditer(r'class="(?:mdescRight|desc)">(.*?)</td>', path.read_text(errors="replace"), re.S):
        summary = html.unescape(re.sub(r"<[^>]+>", "", match.group(1))).replace("More...", "").strip()
        if re.search(r"(?<!\.)\.\.$| \.$", summary):
            failures.append(f"{path.name}: a summary is cut: {summary!r}")

# ---- guides ------------------------------------------------------------------------------------
mainpage = (source / "docs/mainpage.md").read_text()
examples = source / "examples"
for guide in sorted((source / "docs/guides").glob("*.md")):
    content = guide.read_text()
    # By the label on its title, or by its file name (a link Doxygen checks as it builds).
    label = re.search(r"^#\s.*\{#([\w-]+)\}", content, re.M)
    if label and f"@ref {label.group(1)}" in mainpage:
        page(f"{label.group(1)}.html")
    elif f"](guides/{guide.name})" not in mainpage:
        failures.append(f"the main page does not link {guide.name}")
    # Quoted with @include or @snippet, or named by its file.
    included = re.findall(r"^@(?:include|snippet)\s+(\S+)", content, re.M)
    named = re.findall(r"\bexamples/([\w/-]+\.\w+)", content)
    if not included and not named:
        failures.append(f"{guide.name} shows no example's code")
    for name in included + named:
        if not (examples / name).is_file():
            failures.append(f"{guide.name} includes {name}, which is not in examples/")

for failure in failures:
    print("docs:", failure, file=sys.stderr)
sys.exit(1 if failures else 0)
