#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the program need.
# Only missing packages are installed; works as root or through sudo.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-dev
  libjpeg62-turbo-dev libpng-dev libssl-dev libpixman-1-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev libasound2-dev
  fonts-ipafont-gothic
  xvfb xauth xdotool xclip x11-utils xcompmgr imagemagick openbox
  desktop-file-utils appstream dpkg-dev file lintian
)
# The Windows cross build's packages (g++-mingw-w64-i686-posix, wine,
# wine32:i386 after adding the i386 architecture) are installed by
# scripts/build-windows.sh.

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
