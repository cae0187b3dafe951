#!/usr/bin/env bash
# Builds the Windows installer with scripts/package_windows.sh and checks it
# under Wine and Xvfb, in two fresh prefixes (install and uninstall; the
# update runs):
#   - /S installs the program just built, its shortcut and uninstall entry;
#     the quiet uninstaller removes them and the Default Apps registration
#     that the program's own code wrote, and keeps the user's data;
#   - an update run: the update code of host/update downloads the signed
#     installer, checks it and starts it with /P /UPDATE while a stand-in of
#     the old version runs; the installer waits for it to end, installs the
#     new version and starts it; an update signed with another key is refused;
#     an update run whose program does not end stops and changes nothing;
#   - the update package's signature verifies with minisign.
# Uses the Windows build in WINDOWS_BUILD_DIR (default build-windows) and
# quillfern-sign from BUILD_DIR (default build); QUILLFERN_WINDOWS_PROGRAM
# packs a program built elsewhere instead of the build's.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${QF_INSTALLER_XVFB:-}" ]; then
  export QF_INSTALLER_XVFB=1
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$@"
fi
win=${WINDOWS_BUILD_DIR:-build-windows}
native=${BUILD_DIR:-build}
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
config=host/config/quillfern.conf.json
json() { node -e 'const v = process.argv[2].split(".").reduce((o, k) => o[k], JSON.parse(require("fs").readFileSync(process.argv[1], "utf8"))); process.stdout.write(String(v));' "$@"; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/quillfern-installer-XXXXXX")
prefixes=()
server=
cleanup() {
  for p in "${prefixes[@]}"; do WINEPREFIX=$p "$wineserver" -k 2>/dev/null || true; done
  [ -z "$server" ] || kill "$server" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT
status=0
fail() { echo "FAIL: $*" >&2; status=1; }
# wait_for <seconds> <what> <command...>: polls the command until it succeeds.
wait_for() {
  local limit=$1 what=$2 end=$((SECONDS + $1))
  shift 2
  until "$@"; do
    if ((SECONDS >= end)); then
      fail "no $what within ${limit} s"
      return 1
    fi
    sleep 0.1
  done
}
section() { echo "-- $1 (at $SECONDS s)"; }
winpath() { sed 's|/|\\|g; s|^|Z:|' <<<"$1"; }
# Quiet Wine with no menu entries written into the host's desktop.
export WINEDEBUG=-all WINEDLLOVERRIDES="winemenubuilder.exe=d"
new_prefix() {
  WINEPREFIX=$(mktemp -d "$scratch/prefix-XXXXXX")
  export WINEPREFIX
  prefixes+=("$WINEPREFIX")
  "$wine" wineboot --init >/dev/null 2>&1 || true
  timeout 60 "$wineserver" -w || true
  local folders
  folders=$("$wine" cmd /c 'echo %LOCALAPPDATA%&echo %APPDATA%' | tr -d '\r')
  local_data=$(sed -n 1p <<<"$folders")
  roaming=$(sed -n 2p <<<"$folders")
  install_dir="$local_data\\Quillfern"
}
unix_path() { sed 's|\\|/|g; s|^C:|'"$WINEPREFIX"'/drive_c|' <<<"$1"; }
# The uninstall entry's values, one name=value a line.
uninstall_entry() {
  "$wine" reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillfern' 2>/dev/null |
    tr -d '\r' | sed -n 's/^    \([^ ]*\)    REG_[A-Z_]*    \(.*\)$/\1=\2/p'
}
entry_value() { uninstall_entry | sed -n "s/^$1=//p"; }
user_registry() {
  "$wine" reg export 'HKCU\Software' "$(winpath "$scratch/export.reg")" /y >/dev/null &&
    iconv -f UTF-16 -t UTF-8 "$scratch/export.reg" | tr -d '\r'
}

# The Windows programs: the program itself, when this build has one, the
# update helper and the two stand-ins.
# Configured as scripts/test_windows.sh configures it.
cmake -S . -B "$win" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DQUILLFERN_UI_DIST="$PWD/${UI_DIST:-build/ui-dist}" >/dev/null
targets=(qf_icons qf_installer_helper qf_standin_old qf_standin_new)
program=${QUILLFERN_WINDOWS_PROGRAM:-$win/quillfern.exe}
if [ -n "${QUILLFERN_WINDOWS_PROGRAM:-}" ]; then
  echo "(packing $program)"
elif cmake --build "$win" --target help | grep '^quillfern:' >/dev/null; then
  targets+=(quillfern)
else
  echo "(this build has no Windows program: the new stand-in is packed in its place)"
  program=$win/installer-test/new/quillfern.exe
fi
cmake --build "$win" -j"$(nproc)" --target "${targets[@]}" >/dev/null
cmake --build "$native" --target quillfern-sign >/dev/null
helper=$win/installer-test/qf_installer_helper.exe
old=$win/installer-test/old/quillfern.exe
new=$win/installer-test/new/quillfern.exe
version=$(json "$config" version)

# A release site on 127.0.0.1 and a throwaway signing key.
port=$(node -e 'const s = require("net").createServer().listen(0, "127.0.0.1", () => { console.log(s.address().port); s.close(); });')
site=http://127.0.0.1:$port
mkdir -p "$scratch/site"
node -e '
  const [root, port] = process.argv.slice(1);
  require("http").createServer((req, res) => {
    const file = require("path").join(root, decodeURIComponent(req.url.split("?")[0]));
    require("fs").readFile(file, (err, body) => {
      res.writeHead(err ? 404 : 200, { "Content-Type": "application/octet-stream" });
      res.end(err ? "" : body);
    });
  }).listen(Number(port), "127.0.0.1");
' "$scratch/site" "$port" &
server=$!
minisign -G -W -p "$scratch/key.pub" -s "$scratch/key.sec" >/dev/null
minisign -G -W -p "$scratch/other.pub" -s "$scratch/other.sec" >/dev/null
node -e '
  const fs = require("fs");
  const [pub, site, out] = process.argv.slice(1);
  fs.writeFileSync(out, JSON.stringify({
    update_endpoint: site + "/good/manifest.json",
    update_pubkey: fs.readFileSync(pub).toString("base64"),
  }));
' "$scratch/key.pub" "$site" "$scratch/release-settings.json"

# package <folder> <program> [VAR=value...]: an installer of <program>.
package() {
  local out=$1 exe=$2
  shift 2
  env RELEASE_BUILD_DIR="$scratch/release" QUILLFERN_PACKAGE_DIR="$out" \
    QUILLFERN_RELEASE_SETTINGS="$scratch/release-settings.json" \
    QUILLFERN_WINDOWS_PROGRAM="$exe" QUILLFERN_WINDOWS_ICON="$win/icons/icon.ico" \
    QUILLFERN_SIGN_TOOL="$native/quillfern-sign" QUILLFERN_RELEASE_NOTES="Test release." \
    QUILLFERN_INSTALLER_COMPRESSOR=zlib "$@" \
    ./scripts/package_windows.sh 2> >(grep -v 'no Windows update package' >&2)
}
built=$SECONDS
package "$scratch/release/packages" "$program" QUILLFERN_SIGNING_KEY="$scratch/key.sec"
package "$scratch/old" "$old" QUILLFERN_WINDOWS_VERSION=0.2.0
package "$scratch/site/good" "$new" QUILLFERN_WINDOWS_VERSION=0.2.2 \
  QUILLFERN_SIGNING_KEY="$scratch/key.sec" QUILLFERN_RELEASE_BASE="$site/good"
package "$scratch/hasty" "$old" QUILLFERN_WINDOWS_VERSION=0.2.0 QUILLFERN_INSTALLER_WAIT=1
packed=$SECONDS
setup=$scratch/release/packages/quillfern-$version-setup.exe
update=$scratch/site/good/quillfern-0.2.2-setup.exe
# The same installer, signed with another key.
mkdir -p "$scratch/site/bad"
cp "$update" "$scratch/site/bad/"
"$native/quillfern-sign" "$scratch/other.sec" "$scratch/site/bad/quillfern-0.2.2-setup.exe"
node -e '
  const fs = require("fs");
  const [good, bad, url] = process.argv.slice(1);
  const m = JSON.parse(fs.readFileSync(good, "utf8"));
  m.platforms["windows-x86_64"] = { url, signature: fs.readFileSync(bad + "/quillfern-0.2.2-setup.exe.sig").toString("base64") };
  fs.writeFileSync(bad + "/manifest.json", JSON.stringify(m));
' "$scratch/site/good/manifest.json" "$scratch/site/bad" "$site/bad/quillfern-0.2.2-setup.exe"

section "the update package: signature and manifest entry"
for f in "$setup" "$update"; do
  minisign -Vq -p "$scratch/key.pub" -m "$f" -x "$f.sig" || fail "minisign refuses $f.sig"
done
bad=$scratch/site/bad/quillfern-0.2.2-setup.exe
if minisign -Vq -p "$scratch/key.pub" -m "$bad" -x "$bad.sig" 2>/dev/null; then
  fail "minisign accepts the signature made with another key"
fi
node -e '
  const fs = require("fs");
  const [dir, setup, base] = process.argv.slice(1);
  const m = JSON.parse(fs.readFileSync(dir + "/manifest.json", "utf8"));
  const entry = m.platforms && m.platforms["windows-x86_64"];
  const sig = fs.readFileSync(dir + "/" + setup + ".sig").toString("base64");
  if (!entry || entry.url !== base + "/" + setup || entry.signature !== sig) {
    console.error("FAIL: manifest entry " + JSON.stringify(entry));
    process.exit(1);
  }
' "$scratch/release/packages" "quillfern-$version-setup.exe" "$site/good" || status=1

section "/S installs; the quiet uninstaller removes all but the user's data"
new_prefix
if ! "$wine" "$setup" /S; then
  fail "the installer with /S ended with an error"
fi
exe=$(unix_path "$install_dir\\quillfern.exe")
cmp -s "$exe" "$program" || fail "the installed quillfern.exe is not the one just built"
[ -f "$(unix_path "$install_dir\\uninstall.exe")" ] || fail "no uninstall.exe beside the program"
shortcut=$(unix_path "$roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Quillfern.lnk")
if [ ! -f "$shortcut" ]; then
  fail "no Start menu shortcut"
elif ! strings -el "$shortcut" | grep -qiF "Quillfern\\quillfern.exe"; then
  fail "the shortcut does not point at the program"
fi
expected=(
  "DisplayName=Quillfern"
  "DisplayVersion=$version"
  "Publisher=Corvalent"
  "DisplayIcon=$install_dir\\quillfern.exe,0"
  "InstallLocation=$install_dir"
  "UninstallString=\"$install_dir\\uninstall.exe\""
  "QuietUninstallString=\"$install_dir\\uninstall.exe\" /S"
)
entry=$(uninstall_entry)
for line in "${expected[@]}"; do
  grep -qxF "$line" <<<"$entry" || fail "uninstall entry: no $line"
done
# The registration as the installed program writes it, beside entries of
# other programs under the same keys; and the user's data.
"$wine" reg add 'HKCU\Software\Classes\.txt' /ve /d txtfile /f >/dev/null
"$wine" reg add 'HKCU\Software\Classes\.pdf\OpenWithProgids' /v Other.pdf /d "" /f >/dev/null
"$wine" "$helper" register "$install_dir\\quillfern.exe" || fail "the registration failed"
user_registry | grep -qF '[HKEY_CURRENT_USER\Software\Classes\Quillfern.PDFdocument\shell\open\command]' ||
  fail "the registration wrote no classes"
data=$(unix_path "$roaming\\com.corvalent.quillfern")
web=$(unix_path "$local_data\\com.corvalent.quillfern\\EBWebView")
mkdir -p "$data" "$web"
echo '{"x":1}' >"$data/window.json"
echo kept >"$web/Local State"
quiet=$(entry_value QuietUninstallString)
uninstaller=$(sed -n 's/^"\(.*\)" \/S$/\1/p' <<<"$quiet")
# The uninstaller goes on from a copy of itself: the prefix's processes end
# when it is done.
"$wine" "$uninstaller" /S || fail "the uninstaller with /S ended with an error"
timeout 60 "$wineserver" -w || fail "the uninstaller did not end within 60 s"
[ ! -e "$(unix_path "$install_dir")" ] || fail "the program's folder is left: $(ls "$(unix_path "$install_dir")")"
[ ! -e "$shortcut" ] || fail "the shortcut is left"
[ -z "$(uninstall_entry)" ] || fail "the uninstall entry is left"
registry=$(user_registry)
if grep -qiE 'quillfern|corvalent' <<<"$registry"; then
  fail "the registration is left:"
  grep -iE 'quillfern|corvalent' <<<"$registry" | head -5 >&2
fi
for kept in '@="txtfile"' '"Other.pdf"=""'; do
  grep -qxF "$kept" <<<"$registry" || fail "another program's $kept went with the registration"
done
[ "$(cat "$data/window.json" 2>/dev/null)" = '{"x":1}' ] || fail "the settings went"
[ -f "$web/Local State" ] || fail "the web-view storage went"
"$wineserver" -k 2>/dev/null || true

section "an update run, started by the update code while the old version runs"
new_prefix
log=$scratch/standin.log
export QF_STANDIN_LOG QF_STANDIN_QUIT
QF_STANDIN_LOG=$(winpath "$log")
QF_STANDIN_QUIT=$(winpath "$scratch/quit")
"$wine" "$scratch/old/quillfern-0.2.0-setup.exe" /S || fail "the old version did not install"
exe=$(unix_path "$install_dir\\quillfern.exe")
"$wine" "$install_dir\\quillfern.exe" &
wait_for 30 "start of the old version" grep -qsx "started 0.2.0" "$log" || true
work="$roaming\\com.corvalent.quillfern"
# update_run <manifest>: the update code, its output in $scratch/update.out.
# (A command substitution would wait for the installer, which inherits the
# pipe.)
update_run() {
  "$wine" "$helper" update "$1" "$(winpath "$scratch/key.pub")" "$work" 0.2.0 \
    >"$scratch/update.out" 2>&1
}
if update_run "$site/bad/manifest.json"; then
  fail "an update signed with another key was started"
elif ! grep -qF "The update was signed with another key." "$scratch/update.out"; then
  fail "an update signed with another key: $(cat "$scratch/update.out")"
fi
[ ! -e "$(unix_path "$work\\updates\\quillfern-0.2.2-setup.exe")" ] || fail "a refused update was saved"
update_run "$site/good/manifest.json" || true
[ "$(tr -d '\r' <"$scratch/update.out")" = started ] ||
  fail "the update did not start: $(cat "$scratch/update.out")"
# The installer shows its progress and waits: the old program stays in place.
if ! wait_for 30 "installer window" xdotool search --name '^Quillfern Setup' >/dev/null; then
  echo "windows: $(xdotool search --name . getwindowname %@ 2>/dev/null | tr '\n' '|')" >&2
fi
unchanged() { cmp -s "$exe" "$old"; }
end=$((SECONDS + 2))
while ((SECONDS < end)); do
  unchanged || { fail "the installer replaced the program while it ran"; break; }
  sleep 0.1
done
touch "$scratch/quit"
wait_for 60 "start of the new version" grep -qsx "ended 0.2.2" "$log" || true
timeout 60 "$wineserver" -w || fail "the installer did not end within 60 s"
expected_log=$'started 0.2.0\nended 0.2.0\nstarted 0.2.2\nended 0.2.2'
[ "$(cat "$log")" = "$expected_log" ] || fail "the programs' record: $(cat "$log")"
cmp -s "$exe" "$new" || fail "the new version is not installed"
[ "$(entry_value DisplayVersion)" = 0.2.2 ] || fail "the uninstall entry's version is not 0.2.2"

section "an update run whose program does not end stops and changes nothing"
rm -f "$scratch/quit" "$log"
"$wine" "$install_dir\\quillfern.exe" &
wait_for 30 "start of the program" grep -qsx "started 0.2.2" "$log" || true
code=0
timeout 60 "$wine" "$scratch/hasty/quillfern-0.2.0-setup.exe" /S /UPDATE || code=$?
[ "$code" = 2 ] || fail "the update run ended with $code, not 2 (stopped)"
cmp -s "$exe" "$new" || fail "the update run replaced the running program"
[ "$(cat "$log")" = "started 0.2.2" ] || fail "the program's record: $(cat "$log")"
touch "$scratch/quit"
timeout 60 "$wineserver" -w || true
echo "(builds $built s, four installers $((packed - built)) s, checks $((SECONDS - packed)) s)"
exit $status
