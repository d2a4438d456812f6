#!/usr/bin/env bash
# Installs what building and testing both platforms needs on Debian 12, and makes the
# locales the tests use. Safe to run again: it installs only what is missing.
set -euo pipefail

packages=(cmake ninja-build g++ python3 googletest libgtest-dev
          g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev wine64 locales
          xvfb xdotool libfaketime
          nsis dpkg-dev lintian python3-gi gir1.2-glib-2.0)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${missing[@]}"
fi

# Locales whose date patterns the tests exercise (made offline from the locales package).
for loc in en_US de_DE en_GB ja_JP ko_KR; do
  if ! locale -a 2>/dev/null | grep -qi "^${loc}\.utf-\?8$"; then
    sudo_cmd=""
    [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
    $sudo_cmd localedef -i "$loc" -f UTF-8 "$loc.UTF-8"
  fi
done
