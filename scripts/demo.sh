#!/usr/bin/env bash
# Builds the two programs and the sample tests (not the test suite) and
# starts the program in a fresh copy of the demo folder (build/demo), so the
# checkout itself is never changed.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
quill_install_deps
cmake -S . -B build/plain >/dev/null
cmake --build build/plain -j "$(nproc 2>/dev/null || echo 2)" --target quillmark quilltool example_tests
rm -rf build/demo
mkdir -p build/demo
cp examples/QUILL.SCR examples/QUILL.ANS build/plain/examples/*.TST build/demo/
cd build/demo
exec ../plain/quillmark
