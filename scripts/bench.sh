#!/usr/bin/env bash
# bench.sh [NAME-PATTERN]: builds and runs the benchmarks under Wine; each prints its ratios.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/scripts/arch.sh"
# The build test.sh tests: the same folder and target.
BUILD="${BUILD_DIR:-$ROOT/build}"
"$ROOT/scripts/build.sh" "$BUILD" >/dev/null
echo "bench.sh: the $KARV_ARCH build in $BUILD under $KARV_ARCH Wine"
for exe in "$BUILD"/bin/bench_*.exe; do
  [ -e "$exe" ] || continue
  case "$(basename "$exe")" in *${1:-}*) ;; *) continue ;; esac
  echo "== $(basename "$exe" .exe)"
  "$ROOT/scripts/with-display.sh" "$BUILD" "$BUILD/winerun" "$exe"
done
