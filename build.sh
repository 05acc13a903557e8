#!/usr/bin/env bash
# Sets up a Debian machine for the piece-rate wage program, builds it and either starts it or runs the tests.
#   ./build.sh run    install what is missing, build, create data/tqsl.db when missing, start the program
#   ./build.sh test   install what is missing, build with sanitizers, build the package from that
#                     build and run the whole test suite (the package test unpacks it)
#   ./build.sh package  install what is missing, build a release and make build-pkg/tqsl_<version>_<arch>.deb
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-charts-dev libqt6opengl6-dev qt6-translations-l10n libqt6sql6-sqlite libqt6sql6-psql fonts-wqy-microhei
  libfreexl-dev liborcus-dev libzip-dev libxlsxwriter-dev libicu-dev libsodium-dev libzint-dev libsqlite3-dev
  qt6-multimedia-dev)
TEST_PACKAGES=(libspreadsheet-writeexcel-perl libspreadsheet-parseexcel-perl python3-openpyxl poppler-utils
  desktop-file-utils dpkg-dev file postgresql lintian zbar-tools)
# CPack's Debian generator finds the ELF files with file(1) before handing them to dpkg-shlibdeps.
PACKAGE_PACKAGES=(dpkg-dev file)

install_packages() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "${missing[@]}"
}

jobs() { nproc 2>/dev/null || echo 2; }

case "${1:-}" in
  run)
    install_packages "${PACKAGES[@]}"
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTQSL_TESTS=OFF
    cmake --build build -j "$(jobs)"
    [ -f build/bin/data/tqsl.db ] || build/bin/tqsl --create-database
    exec build/bin/tqsl
    ;;
  test)
    install_packages "${PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    # A throw-away PostgreSQL cluster for the server run of the store and service tests.
    pg_dir="$(mktemp -d /tmp/tqsl-pg.XXXXXX)"
    trap 'tools/pg-test-server.sh stop "$pg_dir"' EXIT
    server="$(tools/pg-test-server.sh start "$pg_dir" "$((20000 + RANDOM % 20000))")"
    cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTQSL_SANITIZE=ON -DTQSL_TESTS=ON \
      -DTQSL_TEST_SERVER="$server"
    cmake --build build-test -j "$(jobs)"
    export ASAN_OPTIONS=detect_leaks=0
    # Packs what the build just made; only the install step and the compression are new work.
    (cd build-test && cpack -G DEB >/dev/null)
    [ -f build-test/bin/data/tqsl.db ] || build-test/bin/tqsl --create-database
    QT_QPA_PLATFORM=offscreen ctest --test-dir build-test --output-on-failure -j "$(jobs)"
    ;;
  package)
    install_packages "${PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"
    cmake -S . -B build-pkg -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTQSL_TESTS=OFF
    cmake --build build-pkg -j "$(jobs)"
    (cd build-pkg && cpack -G DEB)
    ls build-pkg/tqsl_*.deb
    ;;
  *)
    echo "usage: $0 run|test|package" >&2
    exit 2
    ;;
esac
