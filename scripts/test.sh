#!/usr/bin/env bash
# test.sh [ctest arguments]: sets up, builds and runs the whole test suite (C++ and script tests
# under Wine) against the 32-bit build and then against the 64-bit build, both registered in the
# one prefix, then stops the prefix's Wine processes. Fails when either leg fails.
# Each leg's full CTest output goes to <build root>/test-<arch>.log; the screen gets every failed
# test with its whole output, every skipped test with its reason, and CTest's closing line.
set -euo pipefail
here="$(dirname "${BASH_SOURCE[0]}")"
"$here/setup.sh"
source "$here/wine-env.sh"
source "$here/wine-session.sh"
source "$here/steps.sh"
step "starting Wine in $(shown "$ORVANE_WINEPREFIX") and $(shown "$ORVANE_EMPTY_WINEPREFIX")"
wine_session_start
WINEPREFIX="$ORVANE_EMPTY_WINEPREFIX" wine_session_start
trap 'wine_session_stop; WINEPREFIX="$ORVANE_EMPTY_WINEPREFIX" wine_session_stop' EXIT
step_done started

# How far the leg is: the tests done so far, out of all.
log=""
test_progress() {
    local last
    last=$(grep -oE '^ *[0-9]+/[0-9]+ Test' "$log" 2>/dev/null | tail -n 1 | sed 's/ *Test$//; s/^ *//' || true)
    printf 'tests done: %s' "${last:-0}"
}

# One leg at a time: a leg's registration tests take its classes away for a moment.
declare -A bitness=([x86]=32-bit [x64]=64-bit)
status=0
for arch in "${ORVANE_ARCHITECTURES[@]}"; do
    log="$ORVANE_BUILD_ROOT/test-$arch.log"
    step "testing the ${bitness[$arch]} build in $(shown "$ORVANE_BUILD_ROOT/$arch") (full output: $(shown "$log"))"
    ctest --test-dir "$ORVANE_BUILD_ROOT/$arch" -V -j "$(nproc)" "$@" > "$log" 2>&1 &
    testing=$!
    wait_with_progress test_progress "$testing"
    wait "$testing" || status=1
    step_done ran
    "$here/ctest-summary" "$log" || status=1
done
exit $status
