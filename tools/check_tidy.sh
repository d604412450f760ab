#!/usr/bin/env bash
# Runs clang-tidy with the root .clang-tidy over every source file under src/, using the compile
# commands of a build folder (default: build). Compiler warnings are the build's business, so
# they are switched off here; any finding of a check fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
jobs=${2:-$(nproc)}
tidy=$(command -v run-clang-tidy-14 || command -v run-clang-tidy)
"$tidy" -quiet -p "$build" -j "$jobs" -extra-arg=-Wno-everything "$PWD/src/" >"$build/tidy.log" 2>&1 ||
  {
    grep -E 'warning:|error:' "$build/tidy.log" | sort -u
    echo "clang-tidy found the above (full output in $build/tidy.log)"
    exit 1
  }
echo "clang-tidy: no findings"
