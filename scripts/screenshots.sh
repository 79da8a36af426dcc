#!/usr/bin/env bash
# Remakes the README's pictures of the default skins (docs/FOLDER.png): builds
# the program and photographs each skin under Xvfb with a compositor.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset dev
cmake --build --preset dev --target vistello_program
exec python3 scripts/screenshots.py --program build/Vistello --skins skins --out docs "$@"
