#!/usr/bin/env bash
# setup.sh: installs what is missing (Debian packages only), makes the project's 32-bit Wine
# prefix, builds both modules and the tests, and registers the modules. Quick when all is there.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"

packages=(cmake googletest wine wine32:i386 g++-mingw-w64-i686 mingw-w64-tools libwine-dev)
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if ((${#missing[@]})); then
    echo "installing: ${missing[*]}"
    sudo=""
    [[ $EUID -eq 0 ]] || sudo="sudo"
    dpkg --print-foreign-architectures | grep -qx i386 || $sudo dpkg --add-architecture i386
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi

if [[ ! -f "$ORVANE_BUILD/CMakeCache.txt" ]]; then
    cmake -S "$ORVANE_ROOT" -B "$ORVANE_BUILD" -DCMAKE_TOOLCHAIN_FILE="$ORVANE_ROOT/cmake/mingw-i686.cmake" \
        -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$ORVANE_BUILD" -j "$(nproc)"

source "$ORVANE_ROOT/scripts/wine-session.sh"
if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
    echo "making the Wine prefix $WINEPREFIX"
    wineboot -i >/dev/null 2>&1 </dev/null
fi
# Registration reaches the prefix's files when its Wine server ends.
wine_session_start
"$ORVANE_ROOT/scripts/register-modules"
wine_session_stop
echo "registered OrvaneLib.dll and VariantEnum.dll in $WINEPREFIX"
