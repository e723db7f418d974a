#!/usr/bin/env bash
# package.sh: sets up and builds both builds (see setup.sh), then makes the release archive
# build/release/OrvaneLib-<version>.zip.
set -euo pipefail
here="$(dirname "${BASH_SOURCE[0]}")"
"$here/setup.sh"
source "$here/wine-env.sh"
archive=$("$here/make-package" "$ORVANE_BUILD_ROOT/x86" "$ORVANE_BUILD_ROOT/x64" "$ORVANE_BUILD_ROOT/release")
echo "release archive: $archive"
