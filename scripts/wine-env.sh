# Sourced by the project's scripts: the project-local 32-bit Wine prefix, quiet and headless.
ORVANE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
ORVANE_BUILD="${ORVANE_BUILD:-$ORVANE_ROOT/build}"
export WINEARCH=win32
export WINEPREFIX="${WINEPREFIX_OVERRIDE:-$ORVANE_BUILD/wineprefix}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
