# Sourced by the set-up scripts: installs the Debian packages the build and
# the tests need, when they are missing.
quill_packages="cmake g++ make pkg-config libgtest-dev libvterm-dev libasound2-dev libcli11-dev libbenchmark-dev dpkg-dev file libncurses-dev valgrind chromium clang-14 libclang-rt-14-dev libsqlite3-dev libpq-dev sqlite3 postgresql"

quill_install_deps() {
  local missing=""
  for p in $quill_packages; do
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
