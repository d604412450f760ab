#!/usr/bin/env python3
"""The layer check passes on the tree as it is and fails on each kind of wrong dependency seeded
into a copy of src/."""
import pathlib
import shutil
import subprocess
import sys
import tempfile

root = pathlib.Path(__file__).resolve().parent.parent.parent
check = root / "tools" / "check_layers.py"


def append(path, text):
    def seed(tree):
        with open(tree / "src" / path, "a") as f:
            f.write(text)

    return seed


def replace(path, old, new):
    def seed(tree):
        p = tree / "src" / path
        text = p.read_text()
        assert old in text, f"{path} no longer holds {old!r}"
        p.write_text(text.replace(old, new, 1))

    return seed


# (what is seeded, how it changes the copy, a text the check must print)
CASES = [
    ("nothing", None, None),
    ("an include of a higher layer", append("core/scene/frame.h", '#include "core/edit/data_handler.h"\n'),
     "core/scene includes core/edit/data_handler.h"),
    ("an include of a lower target not in DEPS", append("core/render/tools/two_d_tools.cpp", '#include "core/textures/texture_file.h"\n'),
     "core/render/tools includes core/textures/texture_file.h"),
    ("an include of the Qt shell from the core", append("core/edit/data_handler.cpp", '#include "qt/ports/qt_image.h"\n'),
     "core/edit includes qt/ports/qt_image.h"),
    ("Qt in a core target", replace("core/image/CMakeLists.txt", "DEPS cme_base", "DEPS cme_base Qt6::Widgets"),
     "a core target depends on Qt6::Widgets"),
    ("the tool on the Qt shell", replace("bin/cli/CMakeLists.txt", "DEPS cme_base", "DEPS cme_base cme_widgets"),
     "the tool depends on cme_widgets"),
    ("a cycle", replace("core/scene/CMakeLists.txt", "DEPS cme_base", "DEPS cme_base cme_textures"),
     "a cycle of dependencies"),
]

failures = 0
for name, seed, expected in CASES:
    with tempfile.TemporaryDirectory() as tmp:
        tree = pathlib.Path(tmp)
        shutil.copytree(root / "src", tree / "src")
        if seed:
            seed(tree)
        run = subprocess.run([sys.executable, str(check), str(tree)], capture_output=True, text=True)
        ok = run.returncode == 0 if expected is None else run.returncode == 1 and expected in run.stdout
        if not ok:
            failures += 1
            print(f"FAIL {name}: exit {run.returncode}\n{run.stdout}")
        else:
            print(f"ok   {name}")
sys.exit(1 if failures else 0)
