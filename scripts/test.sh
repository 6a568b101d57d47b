#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test: the Release suite, the two
# fuzzers for a minute each, then the Release suite again under AddressSanitizer and
# UndefinedBehaviorSanitizer, and the tests that draw nothing under ThreadSanitizer. With
# --quick only the Release suite runs.
set -euo pipefail
cd "$(dirname "$0")/.."

quick=0
if [ "${1:-}" = "--quick" ]; then
    quick=1
fi

jobs=$(nproc)
scripts/setup.sh
scripts/build.sh

echo "== Benchmark figures"
build/bench/BrightvaneBench

echo "== View frames per second (Xvfb, Mesa's software renderer)"
xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/BrightvaneViewBench

echo "== Tests (Release)"
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir build -j"$jobs" --output-on-failure

if [ "$quick" -eq 1 ]; then
    exit 0
fi

echo "== Fuzzing"
scripts/fuzz.sh 60

echo "== Tests (AddressSanitizer, UndefinedBehaviorSanitizer)"
cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRIGHTVANE_SANITIZE=ON \
    -DBRIGHTVANE_BUILD_PLUGIN=OFF -DBRIGHTVANE_BUILD_BENCH=OFF
cmake --build build-sanitize -j"$jobs" --target BrightvaneTests

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0"
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir build-sanitize -j"$jobs" --output-on-failure

echo "== Tests (ThreadSanitizer)"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRIGHTVANE_SANITIZE_THREAD=ON \
    -DBRIGHTVANE_BUILD_PLUGIN=OFF -DBRIGHTVANE_BUILD_BENCH=OFF
cmake --build build-tsan -j"$jobs" --target BrightvaneTests

# Every test but the ones labelled "render": those draw with Mesa's software renderer, whose
# own synchronisation ThreadSanitizer cannot see. Any report ends its test with a failure.
export TSAN_OPTIONS="halt_on_error=1:exitcode=66:second_deadlock_stack=1:suppressions=$PWD/tests/tsan.supp"
xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir build-tsan -LE render -j"$jobs" --output-on-failure
