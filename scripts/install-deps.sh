#!/usr/bin/env bash
# Installs what building and testing both platforms needs on Debian 12, and makes the
# locales the tests use. Safe to run again: it installs only what is missing.
set -euo pipefail

# The desktop dialogs build against GTK 3; their tests run them on Xvfb under a window
# manager (openbox, xprop) and on a Wayland desktop without a screen (weston), press keys and
# click with xdotool, read the clipboard with xclip and the windows through the accessibility
# bus (dbus, at-spi2-core, python3-pyatspi), open a GTK window of their own (gir1.2-gtk-3.0),
# set the clock with libfaketime and save screenshots with imagemagick. The Windows face runs
# morvalen.exe under Wine on the same Xvfb. The packages are built with NSIS and dpkg-dev and
# checked with lintian; the autostart test reads desktop entries with GLib (python3-gi).
packages=(cmake ninja-build g++ gcc pkg-config python3 googletest libgtest-dev
          g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev wine64 locales
          libgtk-3-dev xvfb openbox x11-utils xdotool xclip imagemagick dbus-daemon at-spi2-core
          python3-pyatspi gir1.2-gtk-3.0 weston libfaketime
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
