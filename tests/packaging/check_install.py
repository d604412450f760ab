#!/usr/bin/env python3
"""Installs the build into a scratch prefix and checks what a desktop finds there.

Usage: check_install.py BUILD_DIR MODELS_DIR gui|nogui

Every installed file is there and fits the others: the menu entry starts an installed program
with the installed icon for the file types the MIME definitions declare, those definitions are
accepted by update-mime-database and know the files by name and by their first bytes, the
thumbnailer's command line makes a PNG of the asked size from a model, the manual pages render
without warnings and the shell completion offers the commands and option values."""
import configparser
import os
import pathlib
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

build, models, variant = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]), sys.argv[3]
faults = []


def fault(text):
    faults.append(text)


def desktop_file(path, group):
    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str  # keys are case-sensitive
    parser.read(path)
    return parser[group]


def png_size(path):
    data = path.read_bytes()[:24]
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", data[16:24])


with tempfile.TemporaryDirectory(prefix="cme-install-") as scratch:
    prefix = pathlib.Path(scratch) / "usr"
    subprocess.run(["cmake", "--install", str(build), "--prefix", str(prefix)], check=True,
                   stdout=subprocess.DEVNULL)
    share = prefix / "share"

    def manual(name):
        """The installed page, compressed or not."""
        pages = share / "man/man1"
        return next((p for p in (pages / f"{name}.1.gz", pages / f"{name}.1") if p.exists()),
                    pages / f"{name}.1.gz")

    expected = {
        "tool": prefix / "bin/corvanta-model",
        "mime": share / "mime/packages/corvanta-model.xml",
        "thumbnailer": share / "thumbnailers/corvanta-model.thumbnailer",
        "manual": manual("corvanta-model"),
        "completion": share / "bash-completion/completions/corvanta-model",
    }
    if variant == "gui":
        expected.update({
            "editor": prefix / "bin/corvanta-model-editor",
            "desktop": share / "applications/corvanta-model-editor.desktop",
            "icon": share / "icons/hicolor/scalable/apps/corvanta-model-editor.svg",
            "editor manual": manual("corvanta-model-editor"),
            "user guide": share / "doc/corvanta-model-editor/user-guide.md",
            "guide picture": share / "doc/corvanta-model-editor/images/editor.png",
        })
    for what, path in expected.items():
        if not path.is_file():
            fault(f"{what}: {path.relative_to(prefix)} is not installed")
    for program in ("tool", "editor"):
        if program in expected and not os.access(expected[program], os.X_OK):
            fault(f"{program}: {expected[program]} is not executable")
    if faults:
        print("\n".join(faults))
        sys.exit(1)

    # The file types, as the MIME database will know them.
    ns = {"m": "http://www.freedesktop.org/standards/shared-mime-info"}
    types = {}
    for t in ET.parse(expected["mime"]).getroot().findall("m:mime-type", ns):
        types[t.get("type")] = (
            [g.get("pattern") for g in t.findall("m:glob", ns)],
            [m.get("value") for m in t.findall("m:magic/m:match", ns)])
    want = {"model/x-directx": (["*.x"], ["xof "]), "model/x-dotxsi": (["*.xsi"], ["xsi "])}
    if types != want:
        fault(f"mime: types {types}, expected {want}")
    if shutil.which("update-mime-database"):
        result = subprocess.run(["update-mime-database", str(share / "mime")],
                                capture_output=True, text=True,
                                env=dict(os.environ, XDG_DATA_DIRS=str(share)))
        if result.returncode != 0 or result.stderr.strip():
            fault(f"mime: update-mime-database says {result.stderr.strip()}")
        globs = (share / "mime/globs2").read_text()
        for mime, (patterns, _) in want.items():
            for pattern in patterns:
                if f":{mime}:{pattern}" not in globs:
                    fault(f"mime: the database does not map {pattern} to {mime}")
        magic = (share / "mime/magic").read_bytes()
        for mime, (_, values) in want.items():
            at = magic.find(f"[60:{mime}]".encode())
            if at < 0 or values[0].encode() not in magic[at:at + 64]:
                fault(f"mime: the database has no magic {values[0]!r} for {mime}")

    if variant == "gui":
        entry = desktop_file(expected["desktop"], "Desktop Entry")
        if shutil.which("desktop-file-validate"):
            result = subprocess.run(["desktop-file-validate", str(expected["desktop"])],
                                    capture_output=True, text=True)
            if result.returncode != 0 or result.stdout.strip():
                fault(f"desktop: {result.stdout.strip()}")
        program = entry.get("Exec", "").split()[0] if entry.get("Exec") else ""
        if not (prefix / "bin" / program).is_file() or "%F" not in entry.get("Exec", ""):
            fault(f"desktop: Exec={entry.get('Exec')} does not start the installed editor on files")
        if entry.get("Icon") != expected["icon"].stem:
            fault(f"desktop: Icon={entry.get('Icon')} is not the installed icon")
        if sorted(filter(None, entry.get("MimeType", "").split(";"))) != sorted(want):
            fault(f"desktop: MimeType={entry.get('MimeType')} is not {sorted(want)}")
        ET.parse(expected["icon"])  # well-formed SVG
        # Desktops that draw no SVG look for the fixed sizes, 48 by 48 at least.
        for size in (16, 32, 48, 64, 128, 256):
            png = share / f"icons/hicolor/{size}x{size}/apps/corvanta-model-editor.png"
            if png_size(png) != (size, size) if png.exists() else True:
                fault(f"icon: no {size}x{size} PNG at {png.relative_to(prefix)}")

    # The thumbnailer, run as a file manager runs it.
    thumb = desktop_file(expected["thumbnailer"], "Thumbnailer Entry")
    if sorted(filter(None, thumb.get("MimeType", "").split(";"))) != sorted(want):
        fault(f"thumbnailer: MimeType={thumb.get('MimeType')} is not {sorted(want)}")
    if not (prefix / "bin" / thumb.get("TryExec", "")).is_file():
        fault(f"thumbnailer: TryExec={thumb.get('TryExec')} is not installed")
    env = dict(os.environ, PATH=f"{prefix / 'bin'}{os.pathsep}{os.environ.get('PATH', '')}")
    for model, size in (("two_children.xsi", 128), ("x_form.x", 48)):
        out = pathlib.Path(scratch) / f"thumb-{size}.png"
        fields = {"%s": str(size), "%i": str(models / model), "%o": str(out)}
        words = []
        for word in thumb["Exec"].split():
            for code, value in fields.items():
                word = word.replace(code, value)
            words.append(word)
        result = subprocess.run(words, env=env, capture_output=True, text=True)
        if result.returncode != 0:
            fault(f"thumbnailer: {' '.join(words)} failed: {result.stderr.strip()}")
        elif png_size(out) != (size, size):
            fault(f"thumbnailer: {model} gave a picture of {png_size(out)}, not {size}x{size}")

    for page in (k for k in ("manual", "editor manual") if k in expected and shutil.which("man")):
        result = subprocess.run(["man", "--warnings", "-l", str(expected[page])],
                                capture_output=True, text=True, env=dict(env, MANWIDTH="80"))
        if result.returncode != 0 or result.stderr.strip() or "corvanta-model" not in result.stdout:
            fault(f"{page}: {result.stderr.strip() or 'does not render'}")

    def complete(*words):
        script = (f'source "{expected["completion"]}"; COMP_WORDS=({" ".join(words)}); '
                  'COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); _corvanta_model; '
                  'printf "%s\\n" "${COMPREPLY[@]}"')
        result = subprocess.run(["bash", "-c", script], capture_output=True, text=True)
        return sorted(filter(None, result.stdout.split("\n")))

    for words, offered in (
            (("corvanta-model", "''"), ["--help", "--version", "convert", "info", "render"]),
            (("corvanta-model", "re"), ["render"]),
            (("corvanta-model", "render", "a.x", "--mode", "''"), ["flat", "smooth", "wire"]),
            (("corvanta-model", "render", "--pl"), ["--plane"]),
            (("corvanta-model", "convert", "-"),
             ["--apply-transforms", "--axes", "--fix-winding", "--flip", "--help", "--max-faces=",
              "--mirror=x", "--mirror=y", "--mirror=z", "--normals=flat", "--normals=smooth",
              "--optimise", "--scale=", "--simplify=", "--strict", "--textures", "--weld", "-j",
              "-o"]),
            (("corvanta-model", "convert", "--no"), ["--normals=flat", "--normals=smooth"]),
            (("corvanta-model", "info", "--axes", "''"), ["auto", "none", "y-up", "z-up"])):
        got = complete(*words)
        if got != offered:
            fault(f"completion: {' '.join(words)} offers {got}, expected {offered}")

for f in faults:
    print(f)
sys.exit(1 if faults else 0)
