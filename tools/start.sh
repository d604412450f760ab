#!/usr/bin/env bash
# Installs what is missing, builds the editor and starts it on the bundled example model.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DCME_BENCH=OFF >/dev/null
cmake --build build --parallel "$(nproc)"
model=examples/crate.x
if [ -x build/bin/corvanta-model-editor ]; then
  exec build/bin/corvanta-model-editor "$model" "$@"
fi
exec build/bin/corvanta-model info "$model"
