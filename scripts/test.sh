#!/usr/bin/env bash
# Installs what is missing, builds everything, runs the fuzzers for a short
# bounded time and then every test. Exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${BUILD_DIR:-build}
fuzzbuild=${FUZZ_BUILD_DIR:-build-fuzz}
jobs=$(nproc)

bash scripts/install-deps.sh

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$jobs"

# Fuzz targets: Qt-free layers, clang with libFuzzer, address and UB sanitizers.
CC=clang CXX=clang++ cmake -S . -B "$fuzzbuild" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEP_FUZZ=ON
cmake --build "$fuzzbuild" -j "$jobs"
(cd "$fuzzbuild" && ctest --output-on-failure)

# A private X server for the tests that need a real one (most use Qt's offscreen platform).
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1600x1200x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
export ZEP_TEST_DISPLAY=$display

cd "$root/$build"
# A case that fails is run once more; a second failure fails the run. A case that
# needed the second try still shows its first failure above the summary.
ctest --output-on-failure -j "$jobs" --repeat until-pass:2

# The Debian packages, built once from this checkout (the programs alone, a build of
# their own with the packaging's flags), judged by lintian, then tested extracted with
# their folder read-only. Skipped where the packaging tools are not installed.
cd "$root"
if command -v dh >/dev/null && command -v lintian >/dev/null; then
  bash scripts/package.sh
else
  echo "test.sh: debhelper or lintian missing, the packages are not built"
fi
