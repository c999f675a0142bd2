#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang (in build/fuzz, under AddressSanitizer
# and UndefinedBehaviorSanitizer) and runs each for a number of seconds:
#   scripts/fuzz.sh [seconds] [harness...]
# Harnesses are named after fuzz/*.cpp (json_parse, element_finder, ...); all
# run when none is named. Inputs found grow build/fuzz/corpus/<harness>; an
# input that crashes or breaks an invariant is kept in build/fuzz/findings/.
# LUMITRA_FUZZ_JOBS sets the build's parallel jobs (all cores by default).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
[ $# -gt 0 ] && shift
jobs=${LUMITRA_FUZZ_JOBS:-$(nproc)}
dir=build/fuzz

if ! command -v clang++ >/dev/null; then
  echo "clang++ is missing: scripts/install-deps.sh installs it" >&2
  exit 1
fi

harnesses=("$@")
if [ ${#harnesses[@]} -eq 0 ]; then
  for src in fuzz/*.cpp; do harnesses+=("$(basename "$src" .cpp)"); done
fi

CC=clang CXX=clang++ cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLUMITRA_BUILD_FUZZ=ON \
  -DLUMITRA_BUILD_UI=OFF -DLUMITRA_BUILD_BENCH=OFF >/dev/null
targets=()
for h in "${harnesses[@]}"; do targets+=("fuzz_$h"); done
cmake --build "$dir" -j "$jobs" --target "${targets[@]}"

mkdir -p "$dir/findings"
status=0
for h in "${harnesses[@]}"; do
  corpus="$dir/corpus/$h"
  mkdir -p "$corpus"
  seeds=()
  [ -d "fuzz/seeds/$h" ] && seeds=("fuzz/seeds/$h")
  echo "== fuzz_$h for ${seconds}s"
  if ! "$dir/fuzz/fuzz_$h" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=0 -artifact_prefix="$dir/findings/$h-" "$corpus" "${seeds[@]}" \
      >"$dir/fuzz_$h.log" 2>&1; then
    echo "fuzz_$h found a failing input (build/fuzz/findings/$h-*):" >&2
    grep -E "ERROR|invariant broken|SUMMARY|Test unit written" "$dir/fuzz_$h.log" >&2 || true
    status=1
  else
    grep -E "^Done [0-9]+ runs" "$dir/fuzz_$h.log" || tail -n 1 "$dir/fuzz_$h.log"
  fi
done
exit $status
