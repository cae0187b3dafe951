#!/usr/bin/env bash
# Builds the host and quillfern.exe for Windows with mingw-w64 and runs its
# tests under Wine in a fresh prefix.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${WINDOWS_BUILD_DIR:-build-windows}
# quillfern.exe packs the interface that the Linux build made (build.sh first).
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DQUILLFERN_UI_DIST="$PWD/${UI_DIST:-build/ui-dist}" >/dev/null
cmake --build "$BUILD_DIR" -j"$(nproc)"

prefix=$(mktemp -d "${TMPDIR:-/tmp}/quillfern-wine-XXXXXX")
trap 'rm -rf "$prefix"' EXIT
# No DLL overrides: the prefix's own setup registers the file associations
# that the Default Apps tests query.
export WINEPREFIX="$prefix" WINEDEBUG=-all
/usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1 || true
# The new prefix's registry (file associations included) is complete once
# its setup processes have ended.
/usr/lib/wine/wineserver -w || true
ctest --test-dir "$BUILD_DIR" --output-on-failure
