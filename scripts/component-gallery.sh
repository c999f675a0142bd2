#!/usr/bin/env bash
# Renders a window that holds each window component into a PNG file,
# under the offscreen platform (no display needed):
#   scripts/component-gallery.sh [output.png]
# LUMITRA_BUILD_DIR picks the build folder (build/release by default).
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-component_gallery.png}")
dir=${LUMITRA_BUILD_DIR:-build/release}
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DLUMITRA_BUILD_UI=ON >/dev/null
cmake --build "$dir" -j "$(nproc)" --target component_gallery
runtime=$(mktemp -d)  # mode 0700, as the toolkit wants it
trap 'rm -rf "$runtime"' EXIT
QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$runtime" "$dir/component_gallery" "$out"
