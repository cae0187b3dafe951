#!/usr/bin/env bash
# Builds the packages with a throwaway signing key and checks them: the
# desktop entry validates, lintian finds no error in the .deb, the .rpm
# holds the same files, the update file's signature verifies with minisign,
# and the program unpacked from the .deb passes e2e/package.test.mjs.
set -euo pipefail
cd "$(dirname "$0")/.."
export RELEASE_BUILD_DIR=${RELEASE_BUILD_DIR:-build-release}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/quillfern-packages-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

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

ui=()
[ -f "${BUILD_DIR:-build}/ui-dist/index.html" ] && ui=(QUILLFERN_UI_DIST="${BUILD_DIR:-build}/ui-dist")
env "${ui[@]}" QUILLFERN_RELEASE_SETTINGS="$scratch/release-settings.json" \
  QUILLFERN_SIGNING_KEY="$scratch/key.sec" QUILLFERN_RELEASE_NOTES="Test release." \
  ./scripts/package.sh >/dev/null
out=$RELEASE_BUILD_DIR/packages
deb=$(ls "$out"/*.deb)
rpm=$(ls "$out"/*.rpm)

status=0
dpkg-deb -x "$deb" "$scratch/root"
echo "-- desktop entry"
desktop-file-validate "$scratch/root/usr/share/applications/quillfern.desktop" || status=1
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
exit $status
