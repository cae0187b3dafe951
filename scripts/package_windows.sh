#!/usr/bin/env bash
# Builds the Windows installer quillfern-<version>-setup.exe (NSIS, per user,
# host/config/windows/installer.nsi with the configuration's hooks) and, with
# a signing key, its update package: the installer's minisign signature (.sig)
# and the "windows-x86_64" entry of the release manifest (manifest.json,
# added to the one the Linux step wrote, or a new one).
# ./scripts/package.sh runs it last, with the settings it checked; alone it
# checks none of their addresses (test installers). Environment (all
# optional; the others as for package.sh):
#   RELEASE_BUILD_DIR          release build folder (default build-release)
#   QUILLFERN_BUILT_SETTINGS   the release's settings, merged and checked
#   QUILLFERN_PACKAGE_DIR      where the files go (default <release build>/packages)
#   RELEASE_WINDOWS_BUILD_DIR  the Windows release build (default <release build>-windows)
#   QUILLFERN_WINDOWS_PROGRAM  a Windows program already built, packed as it
#                              is instead of a release build's
#   QUILLFERN_WINDOWS_ICON     its icon.ico (default <release build>/icons/icon.ico)
#   QUILLFERN_WINDOWS_VERSION  the installer's version (default the build's)
#   QUILLFERN_SIGN_TOOL        quillfern-sign (default: built in the release build)
#   QUILLFERN_INSTALLER_WAIT   seconds an update run waits for the program to end (60)
#   QUILLFERN_INSTALLER_COMPRESSOR  lzma (default), or zlib: faster, bigger
set -euo pipefail
cd "$(dirname "$0")/.."
umask 022
repo=$PWD
build=${RELEASE_BUILD_DIR:-build-release}
mkdir -p "$build"
build=$(cd "$build" && pwd)
out=${QUILLFERN_PACKAGE_DIR:-$build/packages}
mkdir -p "$out"
out=$(cd "$out" && pwd)
config=$repo/host/config/quillfern.conf.json
json() { node -e 'const v = process.argv[2].split(".").reduce((o, k) => o[k], JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"))); process.stdout.write(String(v));' "$@"; }
command -v makensis >/dev/null || { echo "package: no Windows installer: makensis (Debian's nsis) is missing" >&2; exit 1; }

# Settings built into the release: those package.sh checked, or merged here.
settings=${QUILLFERN_BUILT_SETTINGS:-}
if [ -z "$settings" ]; then
  settings=$build/release-settings-windows.json
  node -e '
    const fs = require("fs");
    const [base, extra, out] = process.argv.slice(1);
    const merged = { ...JSON.parse(fs.readFileSync(base, "utf8")), ...(extra ? JSON.parse(fs.readFileSync(extra, "utf8")) : {}) };
    fs.writeFileSync(out, JSON.stringify(merged, null, 2) + "\n");
  ' host/config/settings.json "${QUILLFERN_RELEASE_SETTINGS:-}" "$settings"
fi

[ "$(json "$config" bundle.windows.nsis.installMode)" = currentUser ] ||
  { echo "package: the installer is built for installMode \"currentUser\" only" >&2; exit 1; }

version=$(json "$config" version)
program=${QUILLFERN_WINDOWS_PROGRAM:-}
icon=${QUILLFERN_WINDOWS_ICON:-$build/icons/icon.ico}
if [ -z "$program" ]; then
  winbuild=${RELEASE_WINDOWS_BUILD_DIR:-$build-windows}
  # The cross build packs the interface the release build made.
  ui=${QUILLFERN_UI_DIST:-$build/ui-dist}
  [ -f "$ui/index.html" ] || { echo "package: no built interface in $ui for the Windows program" >&2; exit 1; }
  ui_args=(-DQUILLFERN_UI_DIST="$(realpath "$ui")")
  cmake -S . -B "$winbuild" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DQUILLFERN_TESTS=OFF -DQUILLFERN_TEST_SETTINGS=OFF \
    -DQUILLFERN_SETTINGS_FILE="$settings" "${ui_args[@]}" >/dev/null
  if ! cmake --build "$winbuild" --target help | grep '^quillfern:' >/dev/null; then
    echo "package: no Windows installer: this checkout builds no Windows program" >&2
    exit 0
  fi
  cmake --build "$winbuild" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target quillfern qf_icons
  program=$winbuild/quillfern.exe
  icon=$winbuild/icons/icon.ico
  version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$winbuild/CMakeCache.txt")
fi
version=${QUILLFERN_WINDOWS_VERSION:-$version}
[ -f "$program" ] || { echo "package: no Windows program at $program" >&2; exit 1; }
[ -f "$icon" ] || { echo "package: no icon at $icon (the build's qf_icons)" >&2; exit 1; }
program=$(realpath "$program")
icon=$(realpath "$icon")

name=$(json "$config" mainBinaryName)
product=$(json "$config" productName)
hooks=$repo/host/config/$(json "$config" bundle.windows.nsis.installerHooks)
setup=$name-$version-setup.exe
work=$(mktemp -d "${TMPDIR:-/tmp}/quillfern-nsis-XXXXXX")
trap 'rm -rf "$work"' EXIT
node tools/make_default_apps_nsh.mjs "$config" "$work/default_apps.nsh"
# VIProductVersion wants four numbers.
version4=$(sed -E 's/^([0-9]+)\.([0-9]+)\.([0-9]+).*/\1.\2.\3.0/' <<<"$version")
LC_ALL=C.UTF-8 makensis -V2 -INPUTCHARSET UTF8 \
  "-DPRODUCT=$product" "-DBINARY=$name" "-DVERSION=$version" "-DVERSION4=$version4" \
  "-DPUBLISHER=$(json "$config" bundle.publisher)" "-DIDENTIFIER=$(json "$config" identifier)" \
  "-DDESCRIPTION=$(json "$config" bundle.shortDescription)" \
  "-DCOPYRIGHT=$(json "$config" bundle.copyright)" \
  "-DPROGRAM=$program" "-DICON=$icon" \
  "-DHOOKS=$hooks" "-DDEFAULT_APPS=$work/default_apps.nsh" \
  "-DWAIT_SECONDS=${QUILLFERN_INSTALLER_WAIT:-60}" "-DOUTFILE=$out/$setup" \
  "-DCOMPRESSOR=${QUILLFERN_INSTALLER_COMPRESSOR:-lzma}" \
  host/config/windows/installer.nsi >/dev/null

# The update package: the installer, signed, and its manifest entry.
if [ -z "${QUILLFERN_SIGNING_KEY:-}" ]; then
  echo "package: no Windows update package: QUILLFERN_SIGNING_KEY names no minisign secret key" >&2
  exit 0
fi
sign=${QUILLFERN_SIGN_TOOL:-$build/quillfern-sign}
[ -x "$sign" ] || cmake --build "$build" --target quillfern-sign >/dev/null
# Signs, then checks the signature with the key built into this release.
"$sign" "$QUILLFERN_SIGNING_KEY" "$out/$setup" "$(json "$settings" update_pubkey)"
endpoint=$(json "$settings" update_endpoint)
base=${QUILLFERN_RELEASE_BASE:-${endpoint%/*}}
node -e '
  const fs = require("fs");
  const [out, version, notes, url, sigFile] = process.argv.slice(1);
  const manifest = fs.existsSync(out) ? JSON.parse(fs.readFileSync(out, "utf8")) : {
    version, notes, pub_date: new Date().toISOString().replace(/\.\d+Z$/, "Z"), platforms: {},
  };
  if (manifest.version !== version) {
    console.error(`package: the manifest is for ${manifest.version}, the installer for ${version}`);
    process.exit(1);
  }
  manifest.platforms["windows-x86_64"] = { url, signature: fs.readFileSync(sigFile).toString("base64") };
  fs.writeFileSync(out, JSON.stringify(manifest, null, 2) + "\n");
' "$out/manifest.json" "$version" "${QUILLFERN_RELEASE_NOTES:-}" "$base/$setup" "$out/$setup.sig"
