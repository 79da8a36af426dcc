#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once as a normal
# build, once under AddressSanitizer and UndefinedBehaviorSanitizer; then the
# sound library's tests once more under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh test

jobs=$(nproc 2>/dev/null || echo 2)

# The configurations are CMakePresets.json's: dev, asan, tsan. The tests are
# switched on again in a folder that ./scripts/run.sh configured without them.
cmake --preset dev -DVISTELLO_TESTS=ON
cmake --build --preset dev -j "$jobs"
ctest --preset dev -j "$jobs"

cmake --preset asan
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs"

# Only the sound code runs threads of its own: its library and tests alone.
cmake --preset tsan
cmake --build --preset tsan -j "$jobs"
ctest --preset tsan -j "$jobs"

# The Windows program and the portable libraries cross-built for 32-bit Windows,
# their tests and the program end to end under Wine.
./scripts/build-windows.sh --tests
echo "All tests passed."
