#!/usr/bin/env bash
# Writes offscreen screenshots of the main window, started as the program
# starts, in single mode and in batch mode: build/screenshots/single.png and
# build/screenshots/batch.png. Builds the program first when needed.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -f build/release/CMakeCache.txt ]; then
  cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build build/release -j 5 --target lumitra >/dev/null
out="$PWD/build/screenshots"
mkdir -p "$out"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$work"

# Single mode: a fresh data folder, the program's defaults.
mkdir -m 700 "$work/single"
LUMITRA_HOME="$work/single" LUMITRA_SCREENSHOT="$out/single.png" build/release/app/lumitra

# Batch mode: the settings file as a saved batch setting leaves it.
mkdir -m 700 "$work/batch"
printf '\xff\xfe' >"$work/batch/软件配置.ini"
printf '[主界面]\r\nCorvane按钮批量翻译=真\r\n' | iconv -f UTF-8 -t UTF-16LE >>"$work/batch/软件配置.ini"
chmod 600 "$work/batch/软件配置.ini"
LUMITRA_HOME="$work/batch" LUMITRA_SCREENSHOT="$out/batch.png" build/release/app/lumitra
