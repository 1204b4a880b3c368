#!/usr/bin/env bash
# Runs every test of the build folder $1 under a private X server (window tests need one),
# then builds the same tree with AddressSanitizer and UndefinedBehaviorSanitizer in $1-asan
# and runs every test again there; any sanitizer report fails the run.
# PLEXO_NO_SANITIZE=1 skips the second pass (for quick local runs).
set -euo pipefail
build=${1:-build}
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=${JOBS:-$(nproc)}   # make test JOBS=n limits the builds and ctest alike
xvfb=(xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp")

echo "== tests ($build)"
(cd "$build" && "${xvfb[@]}" ctest --output-on-failure -j "$jobs" --timeout 300)

if [ "${PLEXO_NO_SANITIZE:-}" = 1 ]; then exit 0; fi

asan="$build-asan"
echo "== tests under AddressSanitizer and UndefinedBehaviorSanitizer ($asan)"
cmake -S "$top" -B "$asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLEXO_SANITIZE=ON >/dev/null
cmake --build "$asan" -j "$jobs" >/dev/null
export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$top/tests/sanitizer/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
(cd "$asan" && "${xvfb[@]}" ctest --output-on-failure -j "$jobs" --timeout 600)
