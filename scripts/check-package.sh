#!/usr/bin/env bash
# Checks the Debian package and the install of a release build:
#   scripts/check-package.sh BUILD_FOLDER
# Makes the package with cpack, unpacks it into a temporary folder and
# checks its files, runs the installed programs, installs it into and
# removes it from a temporary dpkg root, and does the same for
# `cmake --install --prefix` and the uninstall target. Nothing outside the
# temporary folders is changed.
set -euo pipefail
build=${1:?usage: scripts/check-package.sh BUILD_FOLDER}
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "check-package: $*" >&2
  exit 1
}

rm -f "$build"/quillmark_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/quillmark_*.deb)
echo "== package $(basename "$deb")"
dpkg-deb --field "$deb" Package Version Depends

dpkg-deb -x "$deb" "$work/unpacked"
(cd "$work/unpacked" && find . -type f | sort) >"$work/files"
cat "$work/files"
for file in usr/bin/quillmark usr/bin/quilltool usr/share/man/man1/quillmark.1 usr/share/man/man1/quilltool.1 \
  usr/share/doc/quillmark/LICENSE usr/share/doc/quillmark/CHANGELOG.md \
  usr/share/bash-completion/completions/quilltool usr/share/quillmark/examples/QUILL.SCR \
  usr/share/quillmark/examples/QUILL.ANS usr/share/quillmark/examples/ENGLISH.TST usr/share/quillmark/examples/SPANISH.TST \
  usr/share/quillmark/examples/FULL50.TST; do
  grep -qx "./$file" "$work/files" || fail "the package lacks $file"
done

# One version everywhere: the newest entry of the changelog is what both
# installed programs print.
version=$(sed -n 's/^## \([0-9][0-9.]*\).*/\1/p' CHANGELOG.md | head -n 1)
[ "$(dpkg-deb --field "$deb" Version)" = "$version" ] || fail "the package is not version $version"
for program in quillmark quilltool; do
  printed=$("$work/unpacked/usr/bin/$program" --version)
  echo "$printed"
  [ "$printed" = "$program $version" ] || fail "$program prints '$printed'; CHANGELOG.md's newest entry is $version"
done
(cd "$work/unpacked/usr/share/quillmark/examples" && "$work/unpacked/usr/bin/quilltool" check ./*.TST QUILL.SCR QUILL.ANS)

# dpkg -i and dpkg -r, into a dpkg root of their own.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
dpkg_here=(dpkg --root="$root" --log=/dev/null --force-not-root --force-script-chrootless)
"${dpkg_here[@]}" --force-depends -i "$deb" >/dev/null 2>&1 || fail "dpkg -i failed"
[ -x "$root/usr/bin/quillmark" ] || fail "dpkg -i installed no quillmark"
"${dpkg_here[@]}" -r quillmark >/dev/null || fail "dpkg -r failed"
left=$(cd "$root" && find . -mindepth 1 -not -path './var*')
[ -z "$left" ] || fail "dpkg -r left: $left"
echo "dpkg -i and -r: ok"

# cmake --install for one user, then the uninstall target.
cmake --install "$build" --prefix "$work/local" >/dev/null
[ -x "$work/local/bin/quilltool" ] || fail "cmake --install put no quilltool in place"
cmake --build "$build" --target uninstall >/dev/null
left=$(cd "$work/local" && find . -type f)
[ -z "$left" ] || fail "uninstall left: $left"
echo "cmake --install --prefix and the uninstall target: ok"
