#!/usr/bin/env bash
# example.sh: sets up, builds and registers OrvaneLib, then runs the example client under the
# 32-bit and the 64-bit script host: it loads a settings file, reads and writes it through the
# object model, saves it and shows the result.
set -euo pipefail
here="$(dirname "${BASH_SOURCE[0]}")"
"$here/setup.sh"
source "$here/wine-env.sh"
source "$here/wine-session.sh"
wine_session_start
trap wine_session_stop EXIT
script=$(windows_path "$ORVANE_ROOT/examples/settings.vbs")
for arch in "${ORVANE_ARCHITECTURES[@]}"; do
    echo "== the $arch build, under the $arch cscript"
    work="$ORVANE_BUILD_ROOT/$arch/example"
    mkdir -p "$work"
    cp "$ORVANE_ROOT/examples/settings.xml" "$work/settings.xml"
    (cd "$work" && in_wine "$arch" cscript //nologo "$script" settings.xml) | tr -d '\r'
done
