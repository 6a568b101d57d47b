#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each for a bounded time,
# starting from the committed seed corpus in tests/fuzz/corpus/. Any crash, leak, timeout,
# memory blow-up or sanitizer report stops the run with a failure; the input that caused it
# is kept in build-fuzz/artifacts/.
# Usage: scripts/fuzz.sh [seconds per target, default 60]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
jobs=$(nproc)
scripts/setup.sh

CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRIGHTVANE_FUZZ=ON \
    -DBRIGHTVANE_BUILD_PLUGIN=OFF -DBRIGHTVANE_BUILD_TESTS=OFF -DBRIGHTVANE_BUILD_BENCH=OFF
cmake --build build-fuzz -j"$jobs" --target StateFuzzer PresetFileFuzzer

# The fuzzers write preset files under HOME's documents folder: give them a throw-away one.
home=$(mktemp -d /tmp/brightvane-fuzz-XXXXXX)
trap 'rm -rf "$home"' EXIT
export HOME="$home" BRIGHTVANE_FUZZ_HOME="$home"
unset XDG_CONFIG_HOME XDG_DATA_HOME XDG_DOCUMENTS_DIR

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

artifacts="$PWD/build-fuzz/artifacts"
mkdir -p "$artifacts"

for pair in StateFuzzer:state PresetFileFuzzer:preset; do
    fuzzer=${pair%%:*}
    seeds=${pair##*:}
    # New inputs go to a scratch folder; the committed corpus is only read.
    scratch="$home/corpus-$seeds"
    mkdir -p "$scratch"

    echo "== $fuzzer for $seconds s"
    "build-fuzz/tests/fuzz/$fuzzer" "$scratch" "tests/fuzz/corpus/$seeds" \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=70000 \
        -print_final_stats=1 -artifact_prefix="$artifacts/$fuzzer-"
done
