#!/usr/bin/env bash
# Fetches and unpacks the Debian source packages that the Windows build
# cross-compiles (libsodium, brotli) into .cache/debian-src/, once per
# version. The version is the one of the installed -dev package, so both
# builds use the same library. apt runs with a private source list and
# package lists: the machine's apt setup is left as it is.
set -euo pipefail
cd "$(dirname "$0")/.."
cache=$PWD/.cache/debian-src
# source package and the -dev package whose version it follows
packages=("libsodium libsodium-dev" "brotli libbrotli-dev")

wanted=()
for entry in "${packages[@]}"; do
  read -r src dev <<<"$entry"
  version=$(dpkg-query -W -f='${source:Version}' "$dev" 2>/dev/null || true)
  if [ -n "$version" ] && [ -d "$cache/$src-$version" ] &&
    [ "$(cat "$cache/$src.version" 2>/dev/null)" = "$version" ]; then
    continue
  fi
  wanted+=("$src${version:+=$version}")
done
((${#wanted[@]})) || exit 0

# deb-src entries for the Debian archives that the machine's apt already uses
apt_dir=$cache/apt
mkdir -p "$apt_dir/parts" "$apt_dir/lists/partial" "$apt_dir/cache" "$cache/downloads"
{
  for f in /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] || continue
    awk 'BEGIN { RS = ""; ORS = "\n\n" }
         /(^|\n)Types:[^\n]*deb/ && /(^|\n)URIs:[^\n]*debian/ && !/(^|\n)Enabled: *no/ {
           sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f"
  done
} >"$apt_dir/parts/debian-src.sources"
: >"$apt_dir/sources.list"
if [ -f /etc/apt/sources.list ]; then
  sed -n 's/^[[:space:]]*deb[[:space:]]\(.*debian.*\)$/deb-src \1/p' /etc/apt/sources.list \
    >"$apt_dir/sources.list"
fi
apt_opts=(-q -o "Dir::Etc::SourceList=$apt_dir/sources.list"
  -o "Dir::Etc::SourceParts=$apt_dir/parts" -o "Dir::State::Lists=$apt_dir/lists"
  -o "Dir::Cache=$apt_dir/cache" -o "APT::Sandbox::User=root")

echo "Fetching Debian sources: ${wanted[*]}"
apt-get "${apt_opts[@]}" update >/dev/null
cd "$cache/downloads"
apt-get "${apt_opts[@]}" source --download-only "${wanted[@]}" >/dev/null
for want in "${wanted[@]}"; do
  src=${want%%=*}
  dsc=$(ls -t "${src}"_*.dsc | head -n1)
  if [[ $want == *=* ]]; then
    dsc=${src}_${want#*=}.dsc
    dsc=${dsc/_[0-9]*:/_} # no epoch in file names
  fi
  version=$(sed -n 's/^Version: //p' "$dsc")
  rm -rf "${cache:?}/$src-$version" "$src-$version"
  # apt checked the files against the signed index; no keyring here.
  log=$cache/$src.log
  if ! dpkg-source -x "$dsc" "$src-$version" >"$log" 2>&1; then
    echo "Could not unpack the Debian source of $src; see $log" >&2
    exit 1
  fi
  # Debian's tarball is a git snapshot: its build system is generated here,
  # as Debian's own build does.
  if [ -f "$src-$version/configure.ac" ] && [ ! -f "$src-$version/configure" ] &&
    ! (cd "$src-$version" && autoreconf -fi) >>"$log" 2>&1; then
    echo "Could not generate the build system of $src; see $log" >&2
    exit 1
  fi
  mv "$src-$version" "$cache/"
  echo "$version" >"$cache/$src.version"
done
