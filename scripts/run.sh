#!/usr/bin/env bash
# Installs what building and running need, builds the calculator, and starts it.
# The build folder is configured only once (without the tests, which need more
# packages); later runs only build what changed.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh run
if [ ! -f build/build.ninja ]; then
  cmake --preset dev -DVISTELLO_TESTS=OFF
fi
jobs=$(nproc 2>/dev/null || echo 2)
if grep -q '^VISTELLO_GUI:BOOL=ON' build/CMakeCache.txt; then
  cmake --build --preset dev -j "$jobs" --target vistello_program
  exec build/Vistello "$@"
fi
# Built without the Qt program: the engine console, reading key tokens from the terminal.
cmake --build --preset dev -j "$jobs" --target vistello-keys
echo "Vistello engine console: type keys (0-9 . + - * / = A C r n % z B L R P Q), then Ctrl+D." >&2
exec build/vistello-keys
