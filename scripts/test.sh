#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: once as a normal
# build, once under AddressSanitizer and UndefinedBehaviorSanitizer; then the
# sound library's tests once more under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh test

jobs=$(nproc 2>/dev/null || echo 2)

# The tests are switched on again in a folder that ./scripts/run.sh configured without them.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVISTELLO_TESTS=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVISTELLO_SANITIZE=ON
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

# Only the sound code runs threads of its own: its library and tests alone.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVISTELLO_TSAN=ON -DVISTELLO_GUI=OFF
cmake --build build-tsan -j "$jobs" --target sound_tests sound_allocation_tests sound_alsa_tests
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
  ctest --test-dir build-tsan -L '^sound' --output-on-failure -j "$jobs"

# The Windows program and the portable libraries cross-built for 32-bit Windows,
# their tests and the program end to end under Wine.
./scripts/build-windows.sh --tests
echo "All tests passed."
