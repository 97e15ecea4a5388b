#!/usr/bin/env bash
# Builds everything and runs every test: once plain, once under
# AddressSanitizer and UndefinedBehaviorSanitizer; and builds the optimised
# release that the README installs, so that it too compiles without warnings;
# between them, each fuzz target runs for a few seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
quill_install_deps
jobs=$(nproc 2>/dev/null || echo 2)
for variant in plain asan; do
  dir=build/$variant
  sanitize=OFF
  [ "$variant" = asan ] && sanitize=ON
  cmake -S . -B "$dir" -DQUILL_SANITIZE=$sanitize >/dev/null
  cmake --build "$dir" -j "$jobs"
  echo "== tests ($variant)"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$dir" --output-on-failure -j "$jobs"
done
# A short run of every fuzz target, so an input that breaks a reader again
# is caught (skipped when clang is not installed).
QUILL_BUILD_JOBS=$jobs fuzz/run.sh 20
echo "== release build"
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DQUILL_TESTS=OFF >/dev/null
cmake --build build/release -j "$jobs"
