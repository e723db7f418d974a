#!/usr/bin/env bash
# example.sh: sets up, builds and registers OrvaneLib, then runs the example client, which loads
# a settings file, reads and writes it through the object model, saves it and shows the result.
set -euo pipefail
here="$(dirname "${BASH_SOURCE[0]}")"
"$here/setup.sh"
source "$here/wine-env.sh"
source "$here/wine-session.sh"
wine_session_start
trap wine_session_stop EXIT
work="$ORVANE_BUILD/example"
mkdir -p "$work"
cp "$ORVANE_ROOT/examples/settings.xml" "$work/settings.xml"
script="$ORVANE_ROOT/examples/settings.vbs"
(cd "$work" && wine cscript //nologo "Z:${script//\//\\}" settings.xml) | tr -d '\r'
