#!/usr/bin/env bash
# Builds everything and runs every test: once plain, once under
# AddressSanitizer and UndefinedBehaviorSanitizer, and once in the optimised
# release that the README installs (whose optimiser warns where the others
# do not), so that it too compiles without warnings and passes; then the
# release's Debian package, whose files and programs are checked; each fuzz
# target runs a fixed number of times from a fixed seed (the same commit
# always gives the same result); and the demo's build is configured with
# the test-only packages out of sight.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
quill_install_deps
# QUILL_JOBS=N: compile and test N at a time (default: every core).
jobs=${QUILL_JOBS:-$(nproc 2>/dev/null || echo 2)}
for variant in plain asan release; do
  dir=build/$variant
  options=(-DQUILL_SANITIZE=OFF)
  [ "$variant" = asan ] && options=(-DQUILL_SANITIZE=ON)
  [ "$variant" = release ] && options+=(-DCMAKE_BUILD_TYPE=Release -DQUILL_TESTS=ON)
  cmake -S . -B "$dir" "${options[@]}" >/dev/null
  cmake --build "$dir" -j "$jobs"
  echo "== tests ($variant)"
  ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --test-dir "$dir" --output-on-failure -j "$jobs"
done
# Every fuzz target on its seeds and regressions, then a fixed number of
# runs from a fixed seed (skipped when clang is not installed). The long
# random campaigns are fuzz/run.sh SECONDS, run by hand.
QUILL_BUILD_JOBS=$jobs fuzz/run.sh --fixed
echo "== package"
scripts/check-package.sh build/release
scripts/check-demo-build.sh build/demo-check
echo "== every check passed, in $((SECONDS / 60)) min $((SECONDS % 60)) s"
