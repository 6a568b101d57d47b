#!/usr/bin/env bash
# Configures and builds the Release tree: the VST3 plug-in, the standalone program, the
# tests and the benchmark. Extra arguments go to "cmake --build" (for example --target).
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j"$jobs" "$@"
