#!/usr/bin/env bash
# Builds the host with AddressSanitizer (leaks included) and UBSan and runs
# its GoogleTest suites: an out-of-bounds access, a leak or undefined
# behaviour fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${ASAN_BUILD_DIR:-build-asan}
jobs=${ASAN_JOBS:-$(nproc)}
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
# These tests do not look at the interface: a copy of the test page is
# packed instead of building it.
mkdir -p "$BUILD_DIR"
page=$(cd "$BUILD_DIR" && pwd)/test-page
rm -rf "$page" && cp -r host/config/tests/fixture_dist "$page"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  "-DCMAKE_C_FLAGS=$flags" "-DCMAKE_CXX_FLAGS=$flags" \
  -DQUILLFERN_UI_PREBUILT=ON "-DQUILLFERN_UI_DIST=$page" >/dev/null

# Test discovery runs the test programs while building, so the options hold
# from here on. Leaks in system libraries only are listed in lsan.supp.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:detect_stack_use_after_return=1
export LSAN_OPTIONS=suppressions=$PWD/host/testing/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Only the test programs: the web view back end has no tests of its own.
mapfile -t tests < <(ninja -C "$BUILD_DIR" -t targets all | sed -n 's/^\(qf_[a-z_]*_tests\): .*/\1/p')
cmake --build "$BUILD_DIR" -j"$jobs" --target "${tests[@]}"
ctest --test-dir "$BUILD_DIR" --output-on-failure -j"$jobs"
