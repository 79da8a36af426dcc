#!/usr/bin/env bash
# Builds the 32-bit Windows program with mingw-w64: build-win32/Vistello.exe
# with the default skins appended, and build-win32/DOVEDORA.brsc. The skins are
# packed by the native build (build/, made here when missing). Installs the
# cross compiler and Wine (with its 32-bit part) when missing. --tests also
# builds the portable unit tests and runs them under Wine, with the program end
# to end. The configuration is CMakePresets.json's win32.
set -euo pipefail
cd "$(dirname "$0")/.."

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

need=()
command -v i686-w64-mingw32-g++-posix >/dev/null || need+=(g++-mingw-w64-i686-posix)
# The tests under Wine compile ja_JP.UTF-8 and en_US.UTF-8 from these sources.
[ -f /usr/share/i18n/locales/ja_JP ] || need+=(locales)
if ! command -v wine >/dev/null || ! dpkg-query -W -f='${Status}' wine32:i386 2>/dev/null | grep -q 'ok installed'; then
  if ! dpkg --print-foreign-architectures | grep -qx i386; then $SUDO dpkg --add-architecture i386; fi
  need+=(wine wine32:i386)
fi
if [ ${#need[@]} -gt 0 ]; then
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${need[@]}"
fi

jobs=2
tests=OFF
[ "${1:-}" = "--tests" ] && tests=ON

# The default archive, packed by the native brsc.
[ -f build/build.ninja ] || cmake --preset dev >/dev/null
native_targets=(default_skins)
fixture=""
if [ "$tests" = ON ]; then
  # The end-to-end scenarios under Wine make their fixture archives natively.
  native_targets+=(vistello-e2e-fixture)
  fixture="$PWD/build/vistello-e2e-fixture"
fi
cmake --build build --target "${native_targets[@]}" -j "$jobs"

cmake --preset win32 -DVISTELLO_TESTS=$tests -DVISTELLO_DEFAULT_ARCHIVE="$PWD/build/DOVEDORA.brsc" \
  -DVISTELLO_NATIVE_FIXTURE="$fixture" >/dev/null
cmake --build --preset win32 -j "$jobs"

if [ "$tests" = ON ]; then
  export WINEPREFIX="$PWD/build-win32/wineprefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  [ -d "$WINEPREFIX" ] || wineboot -i >/dev/null 2>&1 || true
  ctest --preset win32 -j "$jobs"
fi
