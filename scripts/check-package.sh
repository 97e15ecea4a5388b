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
# Runs a step quietly; when it fails, what the tool itself said is shown
# under the step's name, so the cause is on the screen.
step() {
  local what=$1
  shift
  if ! "$@" >"$work/step.log" 2>&1; then
    echo "check-package: $what failed:" >&2
    sed 's/^/  /' "$work/step.log" >&2
    exit 1
  fi
}

rm -f "$build"/quillmark_*.deb
step "cpack -G DEB" bash -c 'cd "$1" && cpack -G DEB' cpack "$build"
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

# dpkg -i and dpkg -r, into a dpkg root of their own. dpkg refuses to start
# unless the system programs it may call (ldconfig, start-stop-daemon) are
# on its PATH, and an ordinary user's PATH on Debian lacks /usr/sbin and
# /sbin; those two are added for dpkg alone. The package's one maintainer
# script, postrm, acts only on purge, on the dpkg root it is given.
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status"
dpkg_here=(env "PATH=$PATH:/usr/sbin:/sbin" dpkg --root="$root" --log=/dev/null --force-not-root
  --force-script-chrootless)
step "dpkg -i" "${dpkg_here[@]}" --force-depends -i "$deb"
[ -x "$root/usr/bin/quillmark" ] || fail "dpkg -i installed no quillmark"
# A class install's set-group-ID override outlives dpkg -r, as settings do,
# and goes with the purge.
overrides=(env "PATH=$PATH:/usr/sbin:/sbin" dpkg-statoverride --root="$root" --force-not-root)
step "dpkg-statoverride --add" "${overrides[@]}" --add root root 2755 /usr/bin/quillmark
step "dpkg -r" "${dpkg_here[@]}" -r quillmark
left=$(cd "$root" && find . -mindepth 1 -not -path './var*')
[ -z "$left" ] || fail "dpkg -r left: $left"
[ -n "$("${overrides[@]}" --list /usr/bin/quillmark)" ] || fail "dpkg -r removed the override"
step "dpkg --purge" "${dpkg_here[@]}" --purge quillmark
[ -z "$("${overrides[@]}" --list /usr/bin/quillmark || true)" ] || fail "dpkg --purge left the override"
echo "dpkg -i, -r and --purge: ok"

# cmake --install for one user, then the uninstall target.
step "cmake --install --prefix" cmake --install "$build" --prefix "$work/local"
[ -x "$work/local/bin/quilltool" ] || fail "cmake --install put no quilltool in place"
step "the uninstall target" cmake --build "$build" --target uninstall
left=$(cd "$work/local" && find . -type f)
[ -z "$left" ] || fail "uninstall left: $left"
echo "cmake --install --prefix and the uninstall target: ok"
