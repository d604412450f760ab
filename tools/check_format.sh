#!/usr/bin/env bash
# Fails when a C++ file of the tree differs from what the root .clang-format makes of it.
# `clang-format -i FILE` mends one; the list of files that differ is printed.
set -euo pipefail
cd "$(dirname "$0")/.."
find src tests bench fuzz \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z |
  xargs -0 clang-format --dry-run -Werror
