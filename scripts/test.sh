#!/usr/bin/env bash
# test.sh [ctest arguments]: sets up, builds and runs the whole test suite (C++ and script tests
# under Wine) against the 32-bit build and then against the 64-bit build, both registered in the
# one prefix, then stops the prefix's Wine processes. Fails when either leg fails.
set -euo pipefail
here="$(dirname "${BASH_SOURCE[0]}")"
"$here/setup.sh"
source "$here/wine-env.sh"
source "$here/wine-session.sh"
wine_session_start
WINEPREFIX="$ORVANE_EMPTY_WINEPREFIX" wine_session_start
trap 'wine_session_stop; WINEPREFIX="$ORVANE_EMPTY_WINEPREFIX" wine_session_stop' EXIT
# One leg at a time: a leg's registration tests take its classes away for a moment.
status=0
for arch in "${ORVANE_ARCHITECTURES[@]}"; do
    echo "== the $arch build"
    ctest --test-dir "$ORVANE_BUILD_ROOT/$arch" --output-on-failure -j "$(nproc)" "$@" || status=1
done
exit $status
