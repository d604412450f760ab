#!/usr/bin/env python3
"""Checks that src/ builds on Windows as well as on Linux, where the cross-build cannot look.

The Qt shell (CME_QT_DIRS and CME_QT_BIN_DIRS but qt/ports, which is the shell's platform layer)
uses no system header and no POSIX call at all: Qt and the core do that for it. In the core, a system header
of one platform is included only under a preprocessor condition, so the other platform's build
skips it; the Windows cross-build (tools/build-windows.sh) compiles those branches."""
import pathlib
import re
import sys

root = pathlib.Path(__file__).resolve().parent.parent
cmake = (root / "CMakeLists.txt").read_text()
shell = []
for var in ("CME_QT_DIRS", "CME_QT_BIN_DIRS"):
    m = re.search(r"set\(" + var + r"\s+([^)]*)\)", cmake)
    if not m:
        sys.exit(f"check_portable: {var} not found in CMakeLists.txt")
    shell += [d for d in m.group(1).split() if d != "qt/ports"]

SYSTEM_HEADERS = re.compile(
    r"^(unistd|fcntl|dirent|pthread|dlfcn|pwd|grp|poll|termios|syslog|spawn|libgen|glob|fnmatch"
    r"|sys/.*|netinet/.*|arpa/.*|windows|winbase|shellapi|shlobj|io|direct|process)\.h$",
    re.IGNORECASE,
)
# A call with what stands before its name: a member or another class's function is no system call.
POSIX_CALLS = re.compile(
    r"([\w:.>-]*)\b(popen|pclose|fileno|fdopen|setenv|unsetenv|mkstemp|mkdtemp|realpath|getuid|geteuid"
    r"|getpid|fork|execv|execvp|kill|usleep|sysconf|mmap|munmap|fsync|fchmod|chmod|symlink"
    r"|readlink|lstat|fstat)\s*\("
)
CONDITION = re.compile(r"\s*#\s*(if|ifdef|ifndef)\b")
END = re.compile(r"\s*#\s*endif\b")
INCLUDE = re.compile(r"\s*#\s*include\s*<([^>]+)>")


def strip_comments(line):
    return re.sub(r"//.*", "", line)


faults = []
for f in sorted((root / "src").rglob("*")):
    if f.suffix not in (".h", ".cpp"):
        continue
    rel = f.relative_to(root / "src").as_posix()
    in_shell = any(rel.startswith(d + "/") for d in shell)
    depth = 0
    for n, line in enumerate(f.read_text(errors="replace").splitlines(), 1):
        if CONDITION.match(line):
            depth += 1
            continue
        if END.match(line):
            depth = max(0, depth - 1)
            continue
        include = INCLUDE.match(line)
        if include and SYSTEM_HEADERS.search(include.group(1)):
            if in_shell:
                faults.append(f"src/{rel}:{n}: the Qt shell includes <{include.group(1)}>")
            elif depth == 0:
                faults.append(f"src/{rel}:{n}: <{include.group(1)}> outside an #if for its system")
        for call in POSIX_CALLS.finditer(strip_comments(line)):
            if in_shell and not include and call.group(1) in ("", "::"):
                faults.append(f"src/{rel}:{n}: the Qt shell calls {call.group(2)}()")
for fault in faults:
    print(fault)
sys.exit(1 if faults else 0)
