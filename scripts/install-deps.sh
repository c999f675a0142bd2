#!/usr/bin/env bash
# Installs the Debian packages that building and testing need; does nothing
# when they are all present.
set -euo pipefail
packages=(cmake g++ make pkg-config git qt6-base-dev libcurl4-openssl-dev libicu-dev
  libssl-dev libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  libgumbo-dev rapidjson-dev xdg-utils fonts-wqy-microhei locales
  clang libclang-rt-14-dev clang-format qt6-translations-l10n libglib2.0-dev)
# clang builds the fuzzing harnesses (-fsanitize=fuzzer) and clang-format checks
# the layout of the sources; qt6-translations-l10n gives the toolkit's own
# dialogs and menus their Chinese texts; libglib2.0-dev lets a test load the
# autostart entry with the desktop's own loader.
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -q
  "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
# A test checks number texts under a comma locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  "${sudo[@]}" localedef -i de_DE -f UTF-8 de_DE.UTF-8 || true
fi
