#!/usr/bin/env bash
# Renders the program's icon drawing into the files the build and the
# packages use: make_icons.sh <icon.svg> <out folder>
#   32x32.png, 128x128.png, 128x128@2x.png, icon.icns, icon.ico (16-256 px),
#   hicolor/<n>x<n>.png for the desktop icon theme, and window-32.rgba (the
#   window icon as raw 8-bit RGBA rows).
# 16 and 24 px come from drawings of their own beside the big one
# (icon-16.svg, icon-24.svg): the big drawing shrunk that far blurs.
set -euo pipefail
svg=$1
out=$2
mkdir -p "$out/hicolor"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

for n in 16 24; do
  small=${svg%.svg}-$n.svg
  [ -f "$small" ] || { echo "make_icons: no $n px drawing $small" >&2; exit 1; }
  rsvg-convert "$small" -o "$tmp/$n.png"
  [ "$(identify -format %wx%h "$tmp/$n.png")" = "${n}x$n" ] ||
    { echo "make_icons: $small is not $n x $n px" >&2; exit 1; }
done
for n in 32 48 64 128 256 512; do
  rsvg-convert -w "$n" -h "$n" "$svg" -o "$tmp/$n.png"
done
for n in 16 24 32 48 64 128 256; do
  cp "$tmp/$n.png" "$out/hicolor/${n}x${n}.png"
done
cp "$tmp/32.png" "$out/32x32.png"
cp "$tmp/128.png" "$out/128x128.png"
cp "$tmp/256.png" "$out/128x128@2x.png"
convert "$tmp/16.png" "$tmp/24.png" "$tmp/32.png" "$tmp/48.png" "$tmp/64.png" \
  "$tmp/256.png" "$out/icon.ico"
png2icns "$out/icon.icns" "$tmp/16.png" "$tmp/32.png" "$tmp/48.png" \
  "$tmp/128.png" "$tmp/256.png" "$tmp/512.png" >/dev/null
convert "$tmp/32.png" -depth 8 "rgba:$out/window-32.rgba"
