#!/usr/bin/env bash
# Sets up the machine, builds the standalone program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/build.sh --target Brightvane_Standalone
exec build/Brightvane_artefacts/Release/Standalone/Brightvane "$@"
