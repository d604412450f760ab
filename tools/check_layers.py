#!/usr/bin/env python3
"""Checks that every include in src/ goes to the same folder or to one below it.

The layer order is the order in which the root CMakeLists.txt adds the folders (CME_CORE_DIRS,
then CME_GUI_DIRS): a folder may include itself and any folder listed before it."""
import pathlib
import re
import sys

root = pathlib.Path(__file__).resolve().parent.parent
cmake = (root / "CMakeLists.txt").read_text()
order = []
for var in ("CME_CORE_DIRS", "CME_GUI_DIRS"):
    m = re.search(r"set\(" + var + r"\s+([^)]*)\)", cmake)
    if not m:
        sys.exit(f"check_layers: {var} not found in CMakeLists.txt")
    order += m.group(1).split()
rank = {d: i for i, d in enumerate(order)}


def folder_of(path):
    """The longest listed folder that holds path (relative to src/)."""
    parts = pathlib.PurePosixPath(path).parts
    for n in range(len(parts) - 1, 0, -1):
        d = "/".join(parts[:n])
        if d in rank:
            return d
    return None


faults = []
for f in sorted((root / "src").rglob("*")):
    if f.suffix not in (".h", ".cpp"):
        continue
    rel = f.relative_to(root / "src").as_posix()
    own = folder_of(rel)
    if own is None:
        faults.append(f"{rel}: its folder is not listed in CMakeLists.txt")
        continue
    for n, line in enumerate(f.read_text(errors="replace").splitlines(), 1):
        m = re.match(r'\s*#\s*include\s+"([^"]+)"', line)
        if not m or "/" not in m.group(1):
            continue
        target = folder_of(m.group(1))
        if target is None:
            continue
        if rank[target] > rank[own]:
            faults.append(f"src/{rel}:{n}: {own} includes {m.group(1)} of the higher {target}")
for fault in faults:
    print(fault)
print(f"{len(order)} folders in layer order: {' < '.join(order)}")
sys.exit(1 if faults else 0)
