#!/usr/bin/env bash
# package.sh: sets up and builds both builds (see setup.sh), then makes the release in
# build/release: the archive OrvaneLib-<version>.zip, the installer packages
# OrvaneLib-<version>-x86.msi and -x64.msi and the symbols archive OrvaneLib-<version>-symbols.zip
# (see scripts/make-package). With ORVANE_SIGN_CERT and ORVANE_SIGN_KEY it signs them.
set -euo pipefail
here="$(dirname "${BASH_SOURCE[0]}")"
"$here/setup.sh"
source "$here/wine-env.sh"
source "$here/wine-session.sh"
# The modules' registration is read in the project's prefix.
wine_session_start
trap wine_session_stop EXIT
"$here/make-package" "$ORVANE_BUILD_ROOT/x86" "$ORVANE_BUILD_ROOT/x64" "$ORVANE_BUILD_ROOT/release" > "$ORVANE_BUILD_ROOT/release.list"
sed 's/^/release: /' "$ORVANE_BUILD_ROOT/release.list"
