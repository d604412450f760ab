#!/usr/bin/env python3
"""Checks every include in src/ against the dependency graph of the targets.

Each folder under src/ is one target, declared by a cme_library or cme_program line in its
CMakeLists.txt; the DEPS of that line are the one list of what the folder may use. A folder may
include its own headers and those of the folders whose targets its DEPS name, nothing else.
Besides, no target of src/core may depend on Qt or on a target outside src/core, nothing outside
src/qt and src/bin/editor may depend on a target of src/qt, and the graph has no cycle.

Usage: check_layers.py [ROOT]   (ROOT defaults to the checkout holding this script)"""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).parent.parent)
src = (root / "src").resolve()
DECLARATION = re.compile(r"cme_(?:library|program)\(\s*([\w-]+)((?:[^()]|\([^()]*\))*)\)", re.S)
INCLUDE = re.compile(r'\s*#\s*include\s+"([^"]+)"')

faults = []
folder_of_target = {}  # target -> folder (relative to src/)
deps_of_folder = {}  # folder -> the names in its DEPS
for cmake in sorted(src.rglob("CMakeLists.txt")):
    folder = cmake.parent.relative_to(src).as_posix()
    text = re.sub(r"#.*", "", cmake.read_text())
    found = DECLARATION.search(text)
    if not found:
        faults.append(f"src/{folder}/CMakeLists.txt: no cme_library or cme_program line")
        continue
    words = found.group(2).split()
    deps = words[words.index("DEPS") + 1 :] if "DEPS" in words else []
    folder_of_target[found.group(1)] = folder
    deps_of_folder[folder] = deps


def part(folder):
    if folder.startswith("core/"):
        return "core"
    if folder.startswith("qt/") or folder == "bin/editor":
        return "qt"
    return "bin"


allowed = {}  # folder -> folders it may include
for folder, deps in deps_of_folder.items():
    allowed[folder] = {folder}
    for dep in deps:
        if dep in folder_of_target:
            target_folder = folder_of_target[dep]
            allowed[folder].add(target_folder)
            if part(folder) == "core" and part(target_folder) != "core":
                faults.append(f"src/{folder}: a core target depends on {dep} (src/{target_folder})")
            if part(folder) == "bin" and part(target_folder) == "qt":
                faults.append(f"src/{folder}: the tool depends on {dep} of the Qt shell")
        elif dep.startswith("Qt6::") and part(folder) == "core":
            faults.append(f"src/{folder}: a core target depends on {dep}")


def cycle_from(folder, path):
    if folder in path:
        return path[path.index(folder) :] + [folder]
    for dep in deps_of_folder.get(folder, []):
        if dep in folder_of_target:
            found = cycle_from(folder_of_target[dep], path + [folder])
            if found:
                return found
    return None


for folder in sorted(deps_of_folder):
    cycle = cycle_from(folder, [])
    if cycle:
        faults.append("a cycle of dependencies: " + " -> ".join(cycle))
        break

folders = sorted(deps_of_folder, key=len, reverse=True)


def folder_holding(path):
    """The deepest target folder that holds path (relative to src/)."""
    for folder in folders:
        if path.startswith(folder + "/"):
            return folder
    return None


for f in sorted(src.rglob("*")):
    if f.suffix not in (".h", ".cpp"):
        continue
    rel = f.relative_to(src).as_posix()
    own = folder_holding(rel)
    if own is None:
        faults.append(f"src/{rel}: its folder has no target")
        continue
    for n, line in enumerate(f.read_text(errors="replace").splitlines(), 1):
        m = INCLUDE.match(line)
        if not m or "/" not in m.group(1):
            continue
        target = folder_holding(m.group(1))
        if target is None:
            faults.append(f"src/{rel}:{n}: includes {m.group(1)}, which is in no target's folder")
        elif target not in allowed[own]:
            faults.append(
                f"src/{rel}:{n}: {own} includes {m.group(1)} of {target}, not in its DEPS"
            )
for fault in faults:
    print(fault)
print(f"{len(deps_of_folder)} targets, {sum(len(a) - 1 for a in allowed.values())} allowed edges")
sys.exit(1 if faults else 0)
