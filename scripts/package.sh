#!/usr/bin/env bash
# Builds the Linux packages from a release build:
#   quillfern_<version>_amd64.deb and quillfern-<version>-1.x86_64.rpm, and,
#   with a signing key, the update artifacts: the program as
#   quillfern_<version>_linux-x86_64.tar.gz, its minisign signature (.sig)
#   and the release manifest (manifest.json).
# A release refuses every address in its settings that is not https or that
# names the local machine (localhost, 127.x.x.x, ::1).
# Environment (all optional):
#   RELEASE_BUILD_DIR          release build folder (default build-release);
#                              the packages go to its packages/ folder
#   QUILLFERN_TEST_PACKAGES    1: test packages, which may carry loopback
#                              addresses; built in TEST_PACKAGES_BUILD_DIR
#                              (default build-test-packages), never in the
#                              release folder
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
release_dir=$(realpath -m "${RELEASE_BUILD_DIR:-build-release}")
case ${QUILLFERN_TEST_PACKAGES:-} in
  "" | 0) test_packages=0; build=$release_dir ;;
  1)
    test_packages=1
    build=$(realpath -m "${TEST_PACKAGES_BUILD_DIR:-build-test-packages}")
    if [ "$build" = "$release_dir" ]; then
      echo "package: test packages are never built in the release folder $release_dir" >&2
      exit 1
    fi
    ;;
  *) echo "package: QUILLFERN_TEST_PACKAGES is 1 or unset, not \"$QUILLFERN_TEST_PACKAGES\"" >&2; exit 1 ;;
esac
out=$build/packages
config=$repo/host/config/quillfern.conf.json
json() { node -e 'const v = process.argv[2].split(".").reduce((o, k) => o[k], JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"))); process.stdout.write(String(v));' "$@"; }

# Settings built into the release: QUILLFERN_SETTINGS cannot change them.
# Checked before anything is written.
merged=$(node -e '
  const fs = require("fs");
  const [base, extra, releaseBase, testPackages] = process.argv.slice(1);
  const read = (file) => {
    try {
      return JSON.parse(fs.readFileSync(file, "utf8"));
    } catch (e) {
      console.error(`package: cannot read the settings ${file}: ${e.message}`);
      process.exit(1);
    }
  };
  const merged = { ...read(base), ...(extra ? read(extra) : {}) };
  const addresses = Object.entries(merged).filter(([, v]) => typeof v === "string" && /^([a-z][a-z0-9+.-]*:\/\/|http:)/i.test(v));
  if (releaseBase) addresses.push(["QUILLFERN_RELEASE_BASE", releaseBase]);
  const loopback = (host) =>
    host === "localhost" || host.endsWith(".localhost") || /^127\./.test(host) ||
    host === "0.0.0.0" || host === "[::]" || host === "[::1]" || /^\[::ffff:(7f|127\.)/.test(host);
  const faults = [];
  for (const [key, value] of testPackages === "1" ? [] : addresses) {
    let url = null;
    try {
      url = new URL(value);
    } catch {}
    if (!url) faults.push(`${key} (${value}) is not an address`);
    else if (loopback(url.hostname)) faults.push(`${key} (${value}) names this machine`);
    else if (url.protocol !== "https:") faults.push(`${key} (${value}) is not https`);
  }
  if (faults.length) {
    console.error("package: a release carries only https addresses of other machines:");
    for (const f of faults) console.error(`  ${f}`);
    console.error("package: set the real ones in QUILLFERN_RELEASE_SETTINGS (test packages: QUILLFERN_TEST_PACKAGES=1)");
    process.exit(1);
  }
  process.stdout.write(JSON.stringify(merged, null, 2) + "\n");
' host/config/settings.json "${QUILLFERN_RELEASE_SETTINGS:-}" "${QUILLFERN_RELEASE_BASE:-}" "$test_packages")
mkdir -p "$build"
settings=$build/release-settings.json
printf '%s\n' "$merged" >"$settings"

ui_args=(-DQUILLFERN_UI_PREBUILT=OFF -DQUILLFERN_UI_DIST="$repo/dist")
if [ -n "${QUILLFERN_UI_DIST:-}" ]; then
  [ -f "$QUILLFERN_UI_DIST/index.html" ] || { echo "package: no built interface in $QUILLFERN_UI_DIST" >&2; exit 1; }
  ui_args=(-DQUILLFERN_UI_PREBUILT=ON -DQUILLFERN_UI_DIST="$(cd "$QUILLFERN_UI_DIST" && pwd)")
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLFERN_TESTS=OFF \
  -DQUILLFERN_TEST_SETTINGS=OFF -DQUILLFERN_SETTINGS_FILE="$settings" "${ui_args[@]}" >/dev/null
cmake --build "$build" -j"${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target quillfern quillfern-sign qf_icons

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
  host/config/linux/mime_types.json /usr/share/mime/globs2 "$root/usr/share/applications/$name.desktop"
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
[ "$test_packages" = 1 ] || RELEASE_BUILD_DIR="$build" QUILLFERN_PACKAGE_DIR="$out" QUILLFERN_BUILT_SETTINGS="$settings" ./scripts/package_windows.sh
echo "Packages in $out:"
ls -1 "$out"
