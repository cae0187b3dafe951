#!/usr/bin/env bash
# Builds the host and quillfern.exe for Windows with mingw-w64, then runs in
# one fresh Wine prefix the host's tests and the program's end-to-end tests
# against a stand-in WebView2 runtime (under Xvfb).
set -uo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${WINDOWS_BUILD_DIR:-build-windows}
# The interface packed into quillfern.exe: the Linux build's, as
# ./scripts/build.sh runs first.
ui_dist=${UI_DIST:-build/ui-dist}
[[ $ui_dist = /* ]] || ui_dist=$PWD/$ui_dist
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DQUILLFERN_UI_DIST="$ui_dist" >/dev/null || exit 1
cmake --build "$BUILD_DIR" -j"$(nproc)" || exit 1

prefix=$(mktemp -d "${TMPDIR:-/tmp}/quillfern-wine-XXXXXX")
trap 'rm -rf "$prefix"' EXIT
# No DLL overrides: the prefix's own setup registers the file associations
# that the Default Apps tests query.
export WINEPREFIX="$prefix" WINEDEBUG=-all
/usr/lib/wine/wine64 wineboot --init >/dev/null 2>&1 || true
# The new prefix's registry (file associations included) is complete once
# its setup processes have ended.
/usr/lib/wine/wineserver -w || true
status=0
ctest --test-dir "$BUILD_DIR" --output-on-failure || status=1

echo "== Windows program end to end (Wine, stand-in WebView2 runtime)"
# The same prefix: the driver installs the stand-in runtime into it.
start=$(date +%s)
xvfb-run -a -s "-screen 0 1920x1080x24" \
  node host/testing/win32/webview2_standin/run_e2e.mjs "$BUILD_DIR" || status=1
echo "Windows end to end: $(( $(date +%s) - start )) s"
exit $status
