#!/usr/bin/env bash
# Builds and runs every test: the whole suite (the Qt tests under Xvfb, the formatting and layer
# checks among them), clang-tidy over the sources, the core suite under AddressSanitizer and
# UndefinedBehaviorSanitizer, and each fuzzer for a short while. Every build treats warnings as
# errors.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
jobs=$(nproc)

echo "== build and test"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCME_WERROR=ON >/dev/null
cmake --build build --parallel "$jobs"
xvfb-run -a -s "-screen 0 1600x1200x24" \
  ctest --test-dir build --output-on-failure --parallel "$jobs" --timeout 600

echo "== clang-tidy"
bash tools/check_tidy.sh build "$jobs"

echo "== core tests under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCME_SANITIZE=ON \
  -DCME_GUI=OFF -DCME_BENCH=OFF -DCME_WERROR=ON >/dev/null
cmake --build build-asan --parallel "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure --parallel "$jobs" --timeout 900

echo "== fuzzers, briefly"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCME_FUZZ=ON -DCME_GUI=OFF -DCME_TESTS=OFF -DCME_BENCH=OFF -DCME_WERROR=ON >/dev/null
cmake --build build-fuzz --parallel "$jobs" --target cme_fuzzers
ctest --test-dir build-fuzz --output-on-failure -L fuzz --parallel "$jobs" --timeout 300
