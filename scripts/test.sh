#!/usr/bin/env bash
# test.sh: builds everything and runs the whole test suite under Wine inside one Xvfb.
# The programs are 32-bit; a machine that cannot start i386 programs tests the 64-bit build
# and then compiles the whole 32-bit tree (BUILD_DIR_I686, default build-i686) without running it.
# Warnings are errors in both. Extra arguments go to ctest.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
. "$ROOT/scripts/arch.sh"
BUILD="${BUILD_DIR:-$ROOT/build}"
BUILD_I686="${BUILD_DIR_I686:-$ROOT/build-i686}"
export KARV_WERROR=ON
"$ROOT/scripts/build.sh" "$BUILD"
# Every parser of outside bytes, natively under ASan and UBSan, a few seconds each on its
# committed corpus: a known input that fails again fails the run. FUZZ_BRIEF=0 skips it.
if [ "${FUZZ_BRIEF:-1}" != 0 ]; then
  "$ROOT/scripts/fuzz.sh" --brief
fi
# No retries: a suite that fails once fails the run. Each run's whole log is kept beside the
# build (ctest's own LastTest.log is overwritten by the next run).
log="$BUILD/test-logs/ctest-$(date +%Y%m%d-%H%M%S).log"
mkdir -p "$(dirname "$log")"
rc=0
"$ROOT/scripts/with-display.sh" "$BUILD" ctest --test-dir "$BUILD" --output-on-failure -j"${TEST_JOBS:-4}" \
  --output-log "$log" "$@" || rc=$?
if [ "$rc" != 0 ]; then
  echo "test.sh: the $KARV_ARCH suite failed; its log: $log" >&2
  exit "$rc"
fi
ran="test.sh: ran the $KARV_ARCH build's tests in $BUILD under $KARV_ARCH Wine"
if [ "$KARV_ARCH" = x86_64 ] && [ "$KARV_I386_RUNS" = 0 ]; then
  echo "test.sh: this machine cannot start i386 programs; compiling the i686 tree in $BUILD_I686 (not run)"
  KARV_ARCH=i686 "$ROOT/scripts/build.sh" "$BUILD_I686"
  echo "$ran; compiled the i686 build in $BUILD_I686 (programs, Vandrel.dll, every test suite), not run"
else
  echo "$ran"
fi
