#!/usr/bin/env bash
# Installs what is missing, builds, and starts the calculator.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset dev
cmake --build --preset dev -j "$(nproc 2>/dev/null || echo 2)"
if [ -x build/Vistello ]; then
  exec build/Vistello
fi
# Built without the Qt program: the engine console, reading key tokens from the terminal.
echo "Vistello engine console: type keys (0-9 . + - * / = A C r n % z), then Ctrl+D." >&2
exec build/vistello-keys
