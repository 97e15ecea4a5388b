# Sourced by the set-up scripts: installs the Debian packages that are
# missing. One package a line, in alphabetical order.

# What the two programs and the sample tests need to build: all that
# scripts/demo.sh asks for.
quill_build_packages="
  cmake
  g++
  libasound2-dev
  libcli11-dev
  libpq-dev
  libsqlite3-dev
  make
  pkg-config
"

# What only the tests, the benchmarks, the fuzzing and the package check
# need, on top of the above: scripts/test.sh asks for both lists.
quill_test_packages="
  chromium
  clang-14
  dpkg-dev
  file
  libbenchmark-dev
  libclang-rt-14-dev
  libgtest-dev
  libncurses-dev
  libvterm-dev
  postgresql
  sqlite3
  valgrind
"

# quill_install_deps [build]: every package, or with "build" the build
# packages alone.
quill_install_deps() {
  local wanted=$quill_build_packages
  [ "${1:-all}" = build ] || wanted="$wanted $quill_test_packages"
  local missing=""
  for p in $wanted; do
    dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
  done
  [ -z "$missing" ] && return 0
  if ! command -v apt-get >/dev/null 2>&1; then
    echo "Please install:$missing" >&2
    return 1
  fi
  if [ "$(id -u)" -ne 0 ]; then
    # The one line that works for this user: through sudo where it is
    # installed, else for whoever can become root.
    if command -v sudo >/dev/null 2>&1; then
      echo "Missing packages. Run:  sudo apt-get install -y$missing" >&2
    else
      echo "Missing packages. Run as root: apt-get install -y$missing" >&2
    fi
    return 1
  fi
  DEBIAN_FRONTEND=noninteractive apt-get install -y $missing ||
    { apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y $missing; }
}
