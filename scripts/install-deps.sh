#!/usr/bin/env bash
# Installs the Debian packages the project needs; only missing ones, as root
# or through sudo.
#
#   install-deps.sh run     what building and running the calculator need
#   install-deps.sh test    that, and what the tests, benchmarks, fuzzing and
#                           package checks need (the default)
#
# The Windows cross build's packages (g++-mingw-w64-i686-posix, wine,
# wine32:i386 after adding the i386 architecture) are installed by
# scripts/build-windows.sh. locales: the sources from which the tests under
# Wine compile the Japanese and English locales they run in. linux-perf and
# valgrind: where start-up time goes (docs/DEVELOPING.md).
set -euo pipefail

run_packages=(
  cmake ninja-build g++ pkg-config
  libjpeg62-turbo-dev libpng-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev libx11-dev libxcb1-dev libxkbcommon-dev libasound2-dev
  fonts-ipafont-gothic
)
test_packages=(
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-dev
  libssl-dev libpixman-1-dev
  xvfb xauth xdotool xclip x11-utils xcompmgr imagemagick openbox
  desktop-file-utils appstream dpkg-dev file lintian locales
  at-spi2-core python3-pyatspi dbus
  linux-perf valgrind
)

case "${1:-test}" in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: $0 [run|test]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
