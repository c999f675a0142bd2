#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/release -j "$(nproc)"
if [ -x build/release/app/lumitra ]; then
  exec build/release/app/lumitra "$@"
fi
echo "The program's main window is not part of this build yet; the libraries and tests are." >&2
exit 1
