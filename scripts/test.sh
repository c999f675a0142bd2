#!/usr/bin/env bash
# Installs what is missing, checks that every source keeps the committed
# layout, builds, and runs every test: the whole project in a Release build,
# again under AddressSanitizer and UndefinedBehaviorSanitizer (the window
# tests too), the threaded tests under ThreadSanitizer (the components' with
# the window layer), with warnings as errors in every build; then (with
# clang) a few seconds of each fuzzing harness.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/check-format.sh
jobs=$(nproc)

run_suite() {  # build-dir cmake-args... -- ctest-args...
  local dir=$1; shift
  local cmake_args=() ctest_args=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do cmake_args+=("$1"); shift; done
  [ $# -gt 0 ] && shift
  ctest_args=("$@")
  cmake -S . -B "$dir" -DLUMITRA_BUILD_BENCH=ON "${cmake_args[@]}" >/dev/null
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs" "${ctest_args[@]}")
}

export QT_QPA_PLATFORM=offscreen
run_suite build/release -DCMAKE_BUILD_TYPE=Release -DLUMITRA_WERROR=ON
run_suite build/asan -DCMAKE_BUILD_TYPE=Debug -DLUMITRA_SANITIZE=ON -DLUMITRA_BUILD_UI=ON \
  -DLUMITRA_WERROR=ON -DLUMITRA_BUILD_BENCH=OFF
run_suite build/tsan -DCMAKE_BUILD_TYPE=Debug -DLUMITRA_TSAN=ON -DLUMITRA_BUILD_UI=OFF \
  -DLUMITRA_WERROR=ON -DLUMITRA_BUILD_BENCH=OFF -- -L threads
# The components' threaded suites draw, so they need the window layer: a UI
# build under ThreadSanitizer, with the toolkit's own code suppressed.
cmake -S . -B build/tsan-ui -DCMAKE_BUILD_TYPE=Debug -DLUMITRA_TSAN=ON -DLUMITRA_BUILD_UI=ON \
  -DLUMITRA_WERROR=ON -DLUMITRA_BUILD_BENCH=OFF >/dev/null
cmake --build build/tsan-ui -j "$jobs" --target test_components
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
XDG_RUNTIME_DIR="$runtime" \
  TSAN_OPTIONS="suppressions=$PWD/scripts/tsan-ui.supp halt_on_error=1 second_deadlock_stack=1" \
  build/tsan-ui/tests/test_components --gtest_filter='*ThreadsTest.*'
# A few seconds per harness (a minute or less in all).
if command -v clang++ >/dev/null; then
  LUMITRA_FUZZ_JOBS=$jobs bash scripts/fuzz.sh 7
fi
