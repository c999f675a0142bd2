#!/usr/bin/env bash
# Checks every tracked C++ source against the committed .clang-format; lists
# the files that deviate and fails when there is one. Fix with clang-format -i.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "check-format: clang-format not found" >&2; exit 2; }
mapfile -d '' files < <(git ls-files -z -- '*.cpp' '*.cc' '*.h' '*.hpp')
deviating=()
for f in "${files[@]}"; do
  clang-format --style=file --dry-run --Werror "$f" >/dev/null 2>&1 || deviating+=("$f")
done
if [ ${#deviating[@]} -gt 0 ]; then
  printf 'Not formatted by .clang-format:\n' >&2
  printf '  %s\n' "${deviating[@]}" >&2
  exit 1
fi
echo "check-format: ${#files[@]} files formatted"
