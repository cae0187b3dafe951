#!/usr/bin/env bash
# Builds the host's libFuzzer targets (clang, ASan, UBSan) and runs each one:
# first its kept regressions, then fuzzing from its seed corpus for a while.
#   ./scripts/fuzz_host.sh                  every target, 15 s each (CI)
#   ./scripts/fuzz_host.sh scrub 1200       one target for 20 minutes
#   FUZZ_JOBS=3 ./scripts/fuzz_host.sh ...  that many processes per target
# A finding stops the target; the input is left in
# <build>/findings/<target>/ and the run fails.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$PWD
BUILD_DIR=${FUZZ_BUILD_DIR:-build-fuzz}
seconds=${2:-${FUZZ_SECONDS:-15}}
jobs=${FUZZ_JOBS:-1}
# Targets run side by side, at most this many at once.
parallel=${FUZZ_PARALLEL:-$(nproc)}
all=(whats_new announcements minisign crash telemetry scrub bridge path glob launch_files)
if [ $# -ge 1 ]; then targets=("$1"); else targets=("${all[@]}"); fi

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DQUILLFERN_FUZZ=ON -DQUILLFERN_TESTS=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only" \
  "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -gline-tables-only" >/dev/null || exit 1
cmake --build "$BUILD_DIR" --target qf_fuzzers || exit 1
build=$(cd "$BUILD_DIR" && pwd)

export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=0

# run_target <name>: replays the regressions, then fuzzes; prints one line.
run_target() {
  local name=$1 bin=$build/$1_fuzz fuzz=$root/host/fuzz
  local work=$build/fuzz-work/$name findings=$build/findings/$name
  mkdir -p "$work/corpus" "$findings"
  local log=$work/log.txt
  local regressions=("$fuzz"/regressions/"$name"/*)
  if [ -e "${regressions[0]}" ]; then
    if ! "$bin" -timeout=10 -rss_limit_mb=1024 "${regressions[@]}" >"$log" 2>&1; then
      echo "FAILED $name: a kept regression fails again"; tail -n 30 "$log"; return 1
    fi
  fi
  local options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=1024
                 -malloc_limit_mb=512 -print_final_stats=1
                 -artifact_prefix="$findings/")
  [ -f "$fuzz/dict/$name.dict" ] && options+=(-dict="$fuzz/dict/$name.dict")
  if [ "$jobs" -gt 1 ]; then
    options+=(-jobs="$jobs" -workers="$jobs")
  fi
  # New inputs go to the scratch corpus; the committed seeds are only read.
  if ! (cd "$work" && "$bin" "${options[@]}" "$work/corpus" "$fuzz/corpus/$name" >"$log" 2>&1); then
    echo "FAILED $name: see $log and $findings"
    grep -h -m1 -E "ERROR|fuzz check failed|runtime error" "$log" "$work"/fuzz-*.log 2>/dev/null
    return 1
  fi
  local stats
  stats=$(grep -h -E "^#[0-9]+.*DONE|stat::number_of_executed_units" "$log" "$work"/fuzz-*.log 2>/dev/null |
          grep -o -E "cov: [0-9]+ ft: [0-9]+|number_of_executed_units: [0-9]+" | tr '\n' ' ')
  echo "ok $name ${seconds}s: $stats"
}
export -f run_target
export build root seconds jobs

printf '%s\n' "${targets[@]}" | xargs -P "$parallel" -I{} bash -c 'run_target {}'
