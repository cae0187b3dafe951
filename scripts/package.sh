#!/usr/bin/env bash
# Builds the Linux packages from a release build:
#   quillfern_<version>_amd64.deb and quillfern-<version>-1.x86_64.rpm, and,
#   with a signing key, the update artifacts: the program as
#   quillfern_<version>_linux-x86_64.tar.gz, its minisign signature (.sig)
#   and the release manifest (manifest.json).
# Environment (all optional):
#   RELEASE_BUILD_DIR          release build folder (default build-release);
#                              the packages go to its packages/ folder
#   QUILLFERN_RELEASE_SETTINGS JSON file whose members replace those of
#                              host/config/settings.json in this build
#   QUILLFERN_UI_DIST          an interface already built (e.g. build/ui-dist),
#                              packed as it is
#   QUILLFERN_SIGNING_KEY      minisign secret key file (`minisign -G`);
#   QUILLFERN_SIGNING_PASSWORD its password, when it has one
#   QUILLFERN_RELEASE_BASE     address the update file is published under
#                              (default: the folder of update_endpoint)
#   QUILLFERN_RELEASE_NOTES    the release manifest's notes
set -euo pipefail
cd "$(dirname "$0")/.."
umask 022
repo=$PWD
build=${RELEASE_BUILD_DIR:-build-release}
mkdir -p "$build"
build=$(cd "$build" && pwd)
out=$build/packages
config=$repo/host/config/quillfern.conf.json
json() { node -e 'const v = process.argv[2].split(".").reduce((o, k) => o[k], JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"))); process.stdout.write(String(v));' "$@"; }

# Settings built into the release: QUILLFERN_SETTINGS cannot change them.
settings=$build/release-settings.json
node -e '
  const fs = require("fs");
  const [base, extra, out] = process.argv.slice(1);
  const merged = { ...JSON.parse(fs.readFileSync(base, "utf8")), ...(extra ? JSON.parse(fs.readFileSync(extra, "utf8")) : {}) };
  fs.writeFileSync(out, JSON.stringify(merged, null, 2) + "\n");
' host/config/settings.json "${QUILLFERN_RELEASE_SETTINGS:-}" "$settings"

ui_args=(-DQUILLFERN_UI_PREBUILT=OFF -DQUILLFERN_UI_DIST="$repo/dist")
if [ -n "${QUILLFERN_UI_DIST:-}" ]; then
  [ -f "$QUILLFERN_UI_DIST/index.html" ] || { echo "package: no built interface in $QUILLFERN_UI_DIST" >&2; exit 1; }
  ui_args=(-DQUILLFERN_UI_PREBUILT=ON -DQUILLFERN_UI_DIST="$(cd "$QUILLFERN_UI_DIST" && pwd)")
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLFERN_TESTS=OFF \
  -DQUILLFERN_TEST_SETTINGS=OFF -DQUILLFERN_SETTINGS_FILE="$settings" "${ui_args[@]}" >/dev/null
cmake --build "$build" -j"$(nproc)" --target quillfern quillfern-sign qf_icons

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
name=$(json "$config" mainBinaryName)
product=$(json "$config" productName)
publisher=$(json "$config" bundle.publisher)
copyright=$(json "$config" bundle.copyright)
summary=$(json "$config" bundle.shortDescription)
description=$(json "$config" bundle.longDescription)
homepage=$(json "$settings" site_base)
maintainer="$publisher <$(json "$settings" support_email)>"
stamp=$(git log -1 --format=%ct 2>/dev/null || date +%s)

rm -rf "$out" "$build/package-root" "$build/package-work"
mkdir -p "$out" "$build/package-work"
root=$build/package-root
work=$build/package-work

# The installed files, the same for both packages.
install -Dm755 "$build/$name" "$root/usr/bin/$name"
for n in 16 24 32 48 64 128 256; do
  install -Dm644 "$build/icons/hicolor/${n}x${n}.png" "$root/usr/share/icons/hicolor/${n}x${n}/apps/$name.png"
done
mkdir -p "$root/usr/share/applications" "$root/usr/share/doc/$name"
node tools/make_desktop_entry.mjs "$config" host/config/linux/quillfern.desktop \
  /usr/share/mime/globs2 "$root/usr/share/applications/$name.desktop"
printf '%s\n\n%s\n' "$product" "$copyright" >"$root/usr/share/doc/$name/copyright"
printf '%s (%s) unstable; urgency=medium\n\n  * Release %s.\n\n -- %s  %s\n' \
  "$name" "$version" "$version" "$maintainer" "$(date -R -u -d "@$stamp")" |
  gzip -9n >"$root/usr/share/doc/$name/changelog.gz"
find "$root" -exec touch -h -d "@$stamp" {} +

# .deb: dependencies from the libraries the program links against.
mkdir -p "$work/debian"
printf 'Source: %s\n\nPackage: %s\nArchitecture: amd64\n' "$name" "$name" >"$work/debian/control"
depends=$(cd "$work" && dpkg-shlibdeps -O -e"$root/usr/bin/$name" 2>/dev/null | sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || { echo "package: dpkg-shlibdeps found no dependencies" >&2; exit 1; }
debroot=$work/deb
cp -a "$root" "$debroot"
mkdir -p "$debroot/DEBIAN" "$debroot/usr/share/lintian/overrides"
cp host/config/linux/lintian-overrides "$debroot/usr/share/lintian/overrides/$name"
{
  echo "Package: $name"
  echo "Version: $version"
  echo "Architecture: amd64"
  echo "Maintainer: $maintainer"
  echo "Installed-Size: $(du -sk --exclude=DEBIAN "$debroot" | cut -f1)"
  echo "Depends: $depends"
  echo "Section: text"
  echo "Priority: optional"
  echo "Homepage: $homepage"
  echo "Description: $summary"
  fold -s -w 72 <<<"$description" | sed 's/ *$//; s/^/ /'
} >"$debroot/DEBIAN/control"
(cd "$debroot" && find usr -type f -exec md5sum {} + | sort -k2) >"$debroot/DEBIAN/md5sums"
chmod 644 "$debroot/DEBIAN/control" "$debroot/DEBIAN/md5sums"
deb=$out/${name}_${version}_amd64.deb
SOURCE_DATE_EPOCH=$stamp dpkg-deb --root-owner-group -Zgzip -z6 --build "$debroot" "$deb" >/dev/null

# .rpm: rpmbuild finds the libraries' sonames itself.
mkdir -p "$work/rpm"
{
  echo "Name: $name"
  echo "Version: $version"
  echo "Release: 1"
  echo "Summary: $summary"
  echo "License: Proprietary"
  echo "Vendor: $publisher"
  echo "Packager: $maintainer"
  echo "URL: $homepage"
  echo "Group: Applications/Productivity"
  echo
  echo "%description"
  fold -s -w 72 <<<"$description" | sed 's/ *$//'
  echo
  echo "%install"
  echo "mkdir -p %{buildroot}"
  echo "cp -a '$root/usr' %{buildroot}/"
  echo
  echo "%files"
  (cd "$root" && find usr -type f | sort | sed 's|^|/|')
} >"$work/quillfern.spec"
rpmbuild -bb --nodeps --quiet --target x86_64 \
  --define "_topdir $work/rpm" --define "_rpmdir $out" \
  --define "_rpmfilename %{NAME}-%{VERSION}-%{RELEASE}.%{ARCH}.rpm" \
  --define "debug_package %{nil}" --define "__os_install_post %{nil}" \
  --define "_binary_payload w6.gzdio" \
  --define "_build_id_links none" --define "source_date_epoch_from_changelog 0" \
  --define "use_source_date_epoch_as_buildtime 1" \
  "$work/quillfern.spec" >/dev/null
rpm=$out/$name-$version-1.x86_64.rpm

# Update artifacts: the program, signed, and the manifest the updater reads.
if [ -z "${QUILLFERN_SIGNING_KEY:-}" ]; then
  echo "package: no update artifacts: QUILLFERN_SIGNING_KEY names no minisign secret key" >&2
else
  update=${name}_${version}_linux-x86_64.tar.gz
  tar --sort=name --owner=0 --group=0 --numeric-owner --mtime="@$stamp" \
    -C "$root/usr/bin" -cf - "$name" | gzip -9n >"$out/$update"
  # Signs, then checks the signature with the key built into this release.
  "$build/quillfern-sign" "$QUILLFERN_SIGNING_KEY" "$out/$update" "$(json "$settings" update_pubkey)"
  endpoint=$(json "$settings" update_endpoint)
  base=${QUILLFERN_RELEASE_BASE:-${endpoint%/*}}
  node -e '
    const fs = require("fs");
    const [out, version, notes, url, sigFile] = process.argv.slice(1);
    const manifest = {
      version, notes, pub_date: new Date().toISOString().replace(/\.\d+Z$/, "Z"),
      platforms: { "linux-x86_64": { url, signature: fs.readFileSync(sigFile).toString("base64") } },
    };
    fs.writeFileSync(out, JSON.stringify(manifest, null, 2) + "\n");
  ' "$out/manifest.json" "$version" "${QUILLFERN_RELEASE_NOTES:-}" "$base/$update" "$out/$update.sig"
fi
echo "Packages in $out:"
ls -1 "$out"
