#!/usr/bin/env bash
# Runs the property of one interface reader for longer, with a new seed:
#   scripts/fuzz_ui.sh <name> [runs] [seed]
# <name> is the reader's name in its *.fuzz.test.ts (zip, tar, gzip, xml,
# odt, odp, font, psd, raw, fb2, drawio, excalidraw, csv, notebook, json,
# markdown); without one, the names are listed. A failing input is kept
# under the system's temporary folder, in quillfern-fuzz/. On a busy machine
# FUZZ_BUDGET_SCALE=3 gives each input three times its usual time.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t files < <(find src -name '*.fuzz.test.ts' | sort)
name_of() { grep -A1 'fuzzReader({' "$1" | grep -m1 -o 'name: "[^"]*"' | cut -d'"' -f2; }

if [[ $# -lt 1 ]]; then
  echo "usage: $0 <name> [runs] [seed]; names:"
  for f in "${files[@]}"; do echo "  $(name_of "$f")  ($f)"; done
  exit 2
fi

for f in "${files[@]}"; do
  if [[ "$(name_of "$f")" == "$1" ]]; then
    FUZZ_RUNS="${2:-20000}" FUZZ_SEED="${3:-$RANDOM$RANDOM}" \
      exec npx vitest run "$f" -t "$1: any input"
  fi
done
echo "no reader named $1" >&2
exit 2
