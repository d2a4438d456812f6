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
# The desktop entries and the AppStream metainfo are checked with desktop-file-validate and
# appstreamcli; the boxes are tried beside a terminal window (xterm) the user types in.
# scripts/make-icon.sh draws the Windows icon from the SVG (librsvg2-bin, icoutils), and the
# boxes are looked at under a second window manager (metacity) as well.
# The checked builds use clang 14 with its sanitizer and libFuzzer runtimes, and
# llvm-symbolizer for readable reports.
packages=(cmake ninja-build g++ gcc pkg-config python3 googletest libgtest-dev
          g++-mingw-w64-x86-64-posix mingw-w64-x86-64-dev wine64 locales
          libgtk-3-dev xvfb openbox x11-utils xdotool xclip imagemagick dbus-daemon at-spi2-core
          python3-pyatspi gir1.2-gtk-3.0 weston libfaketime
          nsis dpkg-dev lintian python3-gi gir1.2-glib-2.0
          desktop-file-utils appstream xterm metacity librsvg2-bin icoutils
          clang-14 libclang-rt-14-dev llvm-14)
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

# Locales whose date patterns and character sets the tests exercise (made offline from the
# locales package): name, character set, and the spelling `locale -a` lists it under.
for entry in en_US:UTF-8:utf8 de_DE:UTF-8:utf8 en_GB:UTF-8:utf8 ja_JP:UTF-8:utf8 \
             ko_KR:UTF-8:utf8 hu_HU:UTF-8:utf8 th_TH:UTF-8:utf8 fa_IR:UTF-8:utf8 \
             de_DE:ISO-8859-1:iso88591 ja_JP:EUC-JP:eucjp; do
  IFS=: read -r loc charset listed <<<"$entry"
  if ! locale -a 2>/dev/null | grep -qix "${loc}\.${listed}"; then
    sudo_cmd=""
    [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
    $sudo_cmd localedef -i "$loc" -f "$charset" "$loc.$charset"
  fi
done
