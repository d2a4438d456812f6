#!/usr/bin/env bash
# Draws the Windows icon dist/icons/morvalen.ico from the scalable dist/icons/morvalen.svg, in
# the sizes Explorer, the Start menu and the task bar ask for. Run it after changing the SVG
# (it needs rsvg-convert and icotool: librsvg2-bin and icoutils) and commit both files.
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sizes=(16 20 24 32 40 48 64 256)
pngs=()
for size in "${sizes[@]}"; do
  rsvg-convert -w "$size" -h "$size" dist/icons/morvalen.svg -o "$work/$size.png"
  pngs+=("$work/$size.png")
done
# The largest size stays PNG-compressed inside the icon, as Windows Vista and later read it.
icotool -c -o dist/icons/morvalen.ico "${pngs[@]:0:${#pngs[@]}-1}" -r "${pngs[-1]}"
