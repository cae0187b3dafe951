#!/usr/bin/env bash
# Builds test packages (loopback addresses, a throwaway signing key) in
# TEST_PACKAGES_BUILD_DIR (default build-test-packages) and checks them: the
# desktop entry validates and the .rpm handles its types, lintian finds no
# error in the .deb, the .rpm holds the same files, the update file's
# signature verifies with minisign, and the program unpacked from the .deb
# passes e2e/package.test.mjs. A release refuses these addresses, and the
# release folder (RELEASE_BUILD_DIR, default build-release) stays as it was.
set -euo pipefail
cd "$(dirname "$0")/.."
export QUILLFERN_TEST_PACKAGES=1
export TEST_PACKAGES_BUILD_DIR=${TEST_PACKAGES_BUILD_DIR:-build-test-packages}
release=${RELEASE_BUILD_DIR:-build-release}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/quillfern-packages-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# Every file of the release folder with its size and time, or "absent".
release_files() {
  if [ -e "$release" ]; then find "$release" -printf '%P %s %T@\n' | sort; else echo absent; fi
}
release_before=$(release_files)

# The release's addresses: a loopback site that the e2e test serves.
port=$(node -e 'const s = require("net").createServer().listen(0, "127.0.0.1", () => { console.log(s.address().port); s.close(); });')
site=http://127.0.0.1:$port
minisign -G -W -p "$scratch/key.pub" -s "$scratch/key.sec" >/dev/null
node -e '
  const fs = require("fs");
  const [pub, site, out] = process.argv.slice(1);
  fs.writeFileSync(out, JSON.stringify({
    site_base: site, analytics_eu: site, analytics_us: site,
    update_endpoint: site + "/manifest.json",
    update_pubkey: fs.readFileSync(pub).toString("base64"),
  }));
' "$scratch/key.pub" "$site" "$scratch/release-settings.json"

status=0
echo "-- a release refuses loopback and plain http addresses"
# [setting, address]
while read -r key address; do
  node -e '
    const fs = require("fs");
    const [from, key, address, out] = process.argv.slice(1);
    fs.writeFileSync(out, JSON.stringify({ ...JSON.parse(fs.readFileSync(from, "utf8")), [key]: address }));
  ' "$scratch/release-settings.json" "$key" "$address" "$scratch/refused.json"
  if QUILLFERN_TEST_PACKAGES= QUILLFERN_RELEASE_SETTINGS="$scratch/refused.json" \
    ./scripts/package.sh >/dev/null 2>"$scratch/refused.txt"; then
    echo "package.sh built a release with $key = $address"
    status=1
  elif ! grep -qF "$key ($address)" "$scratch/refused.txt"; then
    echo "package.sh refused $key = $address without naming it:"
    cat "$scratch/refused.txt"
    status=1
  fi
done <<CASES
site_base $site
update_endpoint http://localhost:$port/manifest.json
analytics_eu https://[::1]:$port
analytics_us http://analytics.quillfern.example
CASES

ui=()
[ -f "${BUILD_DIR:-build}/ui-dist/index.html" ] && ui=(QUILLFERN_UI_DIST="${BUILD_DIR:-build}/ui-dist")
env "${ui[@]}" QUILLFERN_RELEASE_SETTINGS="$scratch/release-settings.json" \
  QUILLFERN_SIGNING_KEY="$scratch/key.sec" QUILLFERN_RELEASE_NOTES="Test release." \
  ./scripts/package.sh >/dev/null
out=$TEST_PACKAGES_BUILD_DIR/packages
deb=$(ls "$out"/*.deb)
rpm=$(ls "$out"/*.rpm)

dpkg-deb -x "$deb" "$scratch/root"
echo "-- desktop entry"
desktop=$scratch/root/usr/share/applications/quillfern.desktop
desktop-file-validate "$desktop" || status=1
echo "-- the .rpm handles the desktop entry's types, no more"
entry_types=$(sed -n 's/^MimeType=//p' "$desktop" | tr ';' '\n' | sed '/^$/d' | sort)
rpm_types=$(rpm -qp --provides "$rpm" 2>/dev/null | sed -n 's/^mimehandler(\(.*\))$/\1/p' | sort)
if [ -z "$entry_types" ] || [ "$entry_types" != "$rpm_types" ]; then
  diff <(echo "$entry_types") <(echo "$rpm_types") || true
  status=1
fi
echo "-- lintian"
lintian --fail-on error "$deb" || status=1
echo "-- the .rpm holds the .deb's files"
deb_files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print substr($6, 2)}' | grep -v '^/usr/share/lintian/' | sort)
rpm_files=$(rpm -qlp "$rpm" 2>/dev/null | sort)
if [ "$deb_files" != "$rpm_files" ]; then
  diff <(echo "$deb_files") <(echo "$rpm_files") || true
  status=1
fi
echo "-- the update file's signature (minisign)"
update=$(ls "$out"/*_linux-x86_64.tar.gz)
minisign -Vq -p "$scratch/key.pub" -m "$update" -x "$update.sig" || status=1
echo "-- the unpacked program"
QUILLFERN_BIN="$scratch/root/usr/bin/quillfern" QUILLFERN_PACKAGE_DIR="$out" \
  QUILLFERN_PACKAGE_SITE_PORT="$port" node --test --test-concurrency=1 e2e/package.test.mjs || status=1
echo "-- the release folder is as it was"
if [ "$(release_files)" != "$release_before" ]; then
  echo "the test packages changed $release"
  status=1
fi
exit $status
