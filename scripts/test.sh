#!/usr/bin/env bash
# Sets up, builds and runs every test: host (ctest), interface (vitest) and
# end to end (the real program under Xvfb, driven through WebDriver).
set -uo pipefail
cd "$(dirname "$0")/.."
./scripts/setup.sh || exit 1
./scripts/build.sh || exit 1

status=0
echo "== host tests"
ctest --test-dir build --output-on-failure -j"$(nproc)" || status=1

echo "== host tests under ASan and UBSan"
./scripts/test_asan.sh || status=1

echo "== host parsers under libFuzzer (15 s each)"
./scripts/fuzz_host.sh || status=1

echo "== host tests for Windows (mingw-w64, under Wine)"
./scripts/test_windows.sh || status=1
echo "== Windows installer (NSIS, under Wine)"; ./scripts/test_installer.sh || status=1

if [ -f package.json ]; then
  echo "== interface type check"
  npx tsc -p tsconfig.json --noEmit || status=1
  echo "== interface tests"
  npx vitest run || status=1
fi

echo "== packages"
./scripts/test_packages.sh || status=1

if [ -d e2e ]; then
  echo "== end-to-end tests"
  node --test --test-concurrency=1 e2e/ || status=1
fi
exit $status
