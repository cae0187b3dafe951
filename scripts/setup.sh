#!/usr/bin/env bash
# Installs what building and testing need, when it is missing (Debian).
set -euo pipefail
cd "$(dirname "$0")/.."

apt_packages=(
  build-essential cmake ninja-build pkg-config
  libwebkit2gtk-4.1-dev libgtk-3-dev libsoup-3.0-dev
  nlohmann-json3-dev libbrotli-dev libicu-dev libgtest-dev libgmock-dev
  libcurl4-openssl-dev libsodium-dev
  clang libclang-rt-14-dev
  g++-mingw-w64-x86-64-posix wine64 googletest
  nsis
  dpkg-dev autoconf automake libtool
  xvfb xauth webkit2gtk-driver libgl1-mesa-dri
  xdotool python3-gi gir1.2-gtk-3.0
  qpdf
  librsvg2-bin imagemagick icnsutils
  rpm lintian desktop-file-utils minisign x11-utils
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-plugins-bad gstreamer1.0-libav
  nodejs npm
)
missing=()
for p in "${apt_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
# A machine that has node from elsewhere does not need Debian's.
if command -v node >/dev/null && command -v npm >/dev/null; then
  missing=("${missing[@]/nodejs}"); missing=("${missing[@]/npm}")
fi
read -ra missing <<<"${missing[*]}"
if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" = 0 ] || SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# libsodium and Brotli for the Windows build, from Debian's source packages.
./scripts/fetch_debian_sources.sh

if [ -f package-lock.json ]; then
  stamp=node_modules/.quillfern-lock
  if [ ! -f "$stamp" ] || ! cmp -s package-lock.json "$stamp"; then
    npm ci --no-audit --no-fund
    cp package-lock.json "$stamp"
  fi
fi
