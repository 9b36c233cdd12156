#!/usr/bin/env python3
"""Keeps the toolkit's layers and its owners of outside headers honest.

Fails when a toolkit folder includes a folder that toolkit/layers.txt does not allow, when that
table has a circle, when a folder's *_internal.h header is included from outside the folder, or
when a platform, audio, GL, FLTK or mesh-file library header is included outside the folders
that own it.
  check_include_boundaries.py [ROOT]   check the tree at ROOT (default: the current folder)
  check_include_boundaries.py --self-test   plant one violation of each kind and expect each found
"""
import pathlib
import re
import sys
import tempfile

include = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
sources = (".h", ".hpp", ".cpp", ".cc", ".c")

# header pattern -> folders (relative to the root) allowed to include it
header_owners = [
    (re.compile(r"^(unistd\.h|windows\.h|mmsystem\.h|X11/.*|sys/.*|fontconfig/.*|dlfcn\.h|pthread\.h)$"),
     ["toolkit/zt/platform"]),
    (re.compile(r"^(AL/.*|al\.h|alc\.h|alut\.h|vorbis/.*)$"), ["toolkit/zt/audio"]),
    (re.compile(r"^(GL/.*|FL/gl\.h|FL/glu\.h|FL/glut\.H|OpenGL/.*)$"),
     ["toolkit/zt/render", "toolkit/zt/app"]),
    (re.compile(r"^FL/.*$"), ["toolkit/zt/app", "game", "examples"]),
    (re.compile(r"^(tiny_obj_loader\.h|tiny_gltf\.h|nlohmann/.*)$"),
     ["toolkit/zt/meshfile"]),
]
scanned = ["toolkit", "game", "examples"]


def read_layers(path):
    """Returns {folder: allowed folders} and the failures of the table itself."""
    allowed, failures = {}, []
    for line in path.read_text().splitlines():
        line = line.split("#", 1)[0].strip()
        if line:
            folder, _, targets = line.partition(":")
            allowed.setdefault(folder.strip(), []).extend(targets.split())
    for folder, targets in allowed.items():
        failures += [f"{path.name}: {folder} may include {t}, which is not a listed folder"
                     for t in targets if t not in allowed]
    # Depth-first search; a folder met again while still on the path closes a circle.
    state = {}

    def visit(folder, trail):
        if state.get(folder) == "done":
            return
        if state.get(folder) == "open":
            circle = trail[trail.index(folder):] + [folder]
            failures.append(f"{path.name}: circle {' -> '.join(circle)}")
            return
        state[folder] = "open"
        for target in allowed.get(folder, []):
            visit(target, trail + [folder])
        state[folder] = "done"

    for folder in allowed:
        visit(folder, [])
    return allowed, failures


def check(root):
    root = pathlib.Path(root)
    allowed, failures = read_layers(root / "toolkit" / "layers.txt")
    toolkit = root / "toolkit" / "zt"
    for folder in sorted(p.name for p in toolkit.iterdir() if p.is_dir()):
        if folder not in allowed:
            failures.append(f"toolkit/zt/{folder}: not listed in toolkit/layers.txt")
    for top in scanned:
        for path in sorted((root / top).rglob("*")):
            if path.suffix not in sources:
                continue
            rel = path.relative_to(root).as_posix()
            parts = path.relative_to(root).parts
            own = parts[2] if parts[:2] == ("toolkit", "zt") and len(parts) > 3 else None
            for delimiter, header in include.findall(path.read_text(errors="replace")):
                for pattern, owners in header_owners:
                    if pattern.match(header) and not any(rel.startswith(o + "/") for o in owners):
                        failures.append(f"{rel}: includes <{header}>, allowed only in {', '.join(owners)}")
                if header.endswith("_internal.h"):
                    if delimiter == "<" or "/" in header or not (path.parent / header).exists():
                        failures.append(f"{rel}: includes {header}, private to its folder "
                                        f"(include it as \"Name_internal.h\" from beside it)")
                if own is not None and header.startswith("zt/"):
                    target = header.split("/")[1]
                    if target != own and target not in allowed.get(own, []):
                        failures.append(f"{rel}: includes <{header}>, but toolkit/layers.txt "
                                        f"does not let {own} include {target}")
    return failures


def self_test():
    """Each planted file must give exactly one failure naming it; a clean tree none."""
    plants = {
        "toolkit/zt/base/Up.cpp": '#include <zt/app/Window.h>\n',
        "toolkit/zt/math/Os.cpp": '#include <unistd.h>\n',
        "toolkit/zt/scene/Gl.cpp": '#include <GL/gl.h>\n',
        "toolkit/zt/render/Al.cpp": '#include <AL/al.h>\n',
        "toolkit/zt/scene/Gui.cpp": '#include <FL/Fl.H>\n',
        "toolkit/zt/render/Obj.cpp": '#include <tiny_obj_loader.h>\n',
        "toolkit/zt/app/Private.cpp": '#include "Draw_internal.h"\n',
        "game/Private.cpp": '#include <zt/render/Draw_internal.h>\n',
    }
    table = "platform:\nbase: platform\nmath: base\nscene: base math\nrender: scene\napp: base render\n"
    with tempfile.TemporaryDirectory() as work:
        root = pathlib.Path(work)
        (root / "toolkit").mkdir()
        (root / "toolkit" / "layers.txt").write_text(table)
        for folder in ("platform", "base", "math", "scene", "render", "app"):
            (root / "toolkit" / "zt" / folder).mkdir(parents=True)
        (root / "toolkit/zt/app/Window.h").write_text("#include <zt/render/Engine.h>\n")
        (root / "toolkit/zt/render/Draw.cpp").write_text('#include "Draw_internal.h"\n')
        (root / "toolkit/zt/render/Draw_internal.h").write_text("#pragma once\n")
        (root / "game").mkdir()
        (root / "examples").mkdir()
        clean = check(root)
        if clean:
            return [f"self-test: a clean tree failed: {line}" for line in clean]
        problems = []
        for rel, text in plants.items():
            (root / rel).write_text(text)
            found = [line for line in check(root) if line.startswith(rel + ":")]
            if len(found) != 1:
                problems.append(f"self-test: {rel} planted, {len(found)} failures found")
            (root / rel).unlink()
        (root / "toolkit" / "layers.txt").write_text(table + "math: scene\n")
        if not any("circle" in line for line in check(root)):
            problems.append("self-test: a circle in the table was not found")
        return problems


if __name__ == "__main__":
    failures = self_test() if sys.argv[1:] == ["--self-test"] else check(sys.argv[1] if len(sys.argv) > 1 else ".")
    for line in failures:
        print(line)
    sys.exit(1 if failures else 0)
