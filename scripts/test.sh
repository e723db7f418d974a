#!/usr/bin/env bash
# test.sh [ctest arguments]: sets up, builds and runs the whole test suite (C++ and script tests
# under Wine), then stops the prefix's Wine processes.
set -euo pipefail
here="$(dirname "${BASH_SOURCE[0]}")"
"$here/setup.sh"
source "$here/wine-env.sh"
source "$here/wine-session.sh"
wine_session_start
trap wine_session_stop EXIT
ctest --test-dir "$ORVANE_BUILD" --output-on-failure -j "$(nproc)" "$@"
