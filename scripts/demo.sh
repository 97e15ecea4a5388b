#!/usr/bin/env bash
# Builds the two programs and the sample tests (not the test suite, so none
# of the test-only packages is needed) in build/programs and starts the
# program in a fresh copy of the demo folder (build/demo), so the checkout
# itself is never changed.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
quill_install_deps build
cmake -S . -B build/programs -DQUILL_TESTS=OFF >/dev/null
cmake --build build/programs -j "$(nproc 2>/dev/null || echo 2)" --target quillmark quilltool example_tests
rm -rf build/demo
mkdir -p build/demo
cp examples/QUILL.SCR examples/QUILL.ANS build/programs/examples/*.TST build/demo/
cd build/demo
exec ../programs/quillmark
