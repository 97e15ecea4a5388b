#!/usr/bin/env bash
# Checks that scripts/demo.sh needs none of the test-only packages:
#   scripts/check-demo-build.sh BUILD_FOLDER
# The two package lists of scripts/deps.sh must not overlap, and the demo's
# configuration (QUILL_TESTS=OFF) must succeed with every test-only package
# hidden from CMake: their pkg-config files and their CMake packages, as
# dpkg lists them, are out of sight.
set -euo pipefail
build=${1:?usage: scripts/check-demo-build.sh BUILD_FOLDER}
cd "$(dirname "$0")/.."
. scripts/deps.sh
fail() {
  echo "check-demo-build: $*" >&2
  exit 1
}

for p in $quill_test_packages; do
  for q in $quill_build_packages; do
    [ "$p" != "$q" ] || fail "$p is on both lists of scripts/deps.sh"
  done
done
grep -q '^quill_install_deps build$' scripts/demo.sh || fail "scripts/demo.sh does not ask for the build packages alone"

# The pkg-config files of the system, but those of the test-only packages.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/pc"
hidden=$(for p in $quill_test_packages; do dpkg -L "$p" 2>/dev/null || true; done)
IFS=: read -ra pc_folders <<<"$(pkg-config --variable pc_path pkg-config)"
for folder in "${pc_folders[@]}"; do
  for pc in "$folder"/*.pc; do
    [ -e "$pc" ] || continue
    grep -qxF "$pc" <<<"$hidden" || ln -sf "$pc" "$work/pc/"
  done
done
# Their CMake packages, by the names of their config files.
disabled=()
for name in $(grep -E '/[^/]+(Config|-config)\.cmake$' <<<"$hidden" | sed -E 's|.*/([^/]+)(Config\|-config)\.cmake$|\1|' | sort -u); do
  disabled+=("-DCMAKE_DISABLE_FIND_PACKAGE_$name=ON")
done
echo "== demo build with the test-only packages hidden (${#disabled[@]} CMake packages," \
  "$(grep -c '\.pc$' <<<"$hidden") pkg-config files)"
rm -rf "$build"
if ! PKG_CONFIG_LIBDIR=$work/pc PKG_CONFIG_PATH= cmake -S . -B "$build" -DQUILL_TESTS=OFF "${disabled[@]}" \
    >"$work/log" 2>&1; then
  cat "$work/log" >&2
  fail "the demo's build cannot be configured without the test-only packages"
fi
echo "configured without them: ok"
