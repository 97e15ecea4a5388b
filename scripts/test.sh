#!/usr/bin/env bash
# Builds everything and runs every test: once plain, once under
# AddressSanitizer and UndefinedBehaviorSanitizer, and once in the optimised
# release that the README installs (whose optimiser warns where the others
# do not), so that it too compiles without warnings and passes; then the
# release's Debian package, whose files and programs are checked; each fuzz
# target runs for a few seconds; and the demo's build is configured with
# the test-only packages out of sight.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
quill_install_deps
jobs=$(nproc 2>/dev/null || echo 2)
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
# A short run of every fuzz target, so an input that breaks a reader again
# is caught (skipped when clang is not installed).
QUILL_BUILD_JOBS=$jobs fuzz/run.sh 20
echo "== package"
scripts/check-package.sh build/release
scripts/check-demo-build.sh build/demo-check
