#!/usr/bin/env bash
# setup.sh: installs what is missing (Debian packages only), builds both modules and the tests
# for 32-bit and for 64-bit Windows, makes the project's 64-bit (WoW64) Wine prefix and registers
# both builds in it side by side, and makes a second prefix in which nothing is registered. Quick
# when all is there.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine-env.sh"
source "$(dirname "${BASH_SOURCE[0]}")/steps.sh"
setup_started=$SECONDS
mkdir -p "$ORVANE_BUILD_ROOT"

packages=(cmake googletest wine wine32:i386 wine64 g++-mingw-w64-i686 g++-mingw-w64-x86-64 mingw-w64-tools
          libwine-dev wixl msitools osslsigncode zip openssl)
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if ((${#missing[@]})); then
    packages_log="$ORVANE_BUILD_ROOT/setup-packages.log"
    step "installing ${missing[*]} (log: $(shown "$packages_log"))"
    sudo=""
    [[ $EUID -eq 0 ]] || sudo="sudo"
    # sudo may ask for a password first: that question needs the terminal.
    [[ -z $sudo ]] || $sudo true
    (
        set -e
        dpkg --print-foreign-architectures | grep -qx i386 || $sudo dpkg --add-architecture i386
        $sudo apt-get update
        DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y "${missing[@]}"
    ) > "$packages_log" 2>&1 &
    installing=$!
    wait_with_progress still_running "$installing"
    if ! wait "$installing"; then
        tail -n 20 "$packages_log"
        echo "installing the packages failed (log: $packages_log)" >&2
        exit 1
    fi
    step_done installed
else
    echo "packages: all ${#packages[@]} installed"
fi

declare -A toolchain=([x86]=mingw-i686 [x64]=mingw-x86_64)
step "configuring $(shown "$ORVANE_BUILD_ROOT/x86") and $(shown "$ORVANE_BUILD_ROOT/x64")"
for arch in "${ORVANE_ARCHITECTURES[@]}"; do
    # The 64-bit build tests registration side by side with the 32-bit one, and the release.
    side_by_side=()
    [[ $arch == x64 ]] && side_by_side=(-DORVANE_X86_BUILD="$ORVANE_BUILD_ROOT/x86")
    cmake -S "$ORVANE_ROOT" -B "$ORVANE_BUILD_ROOT/$arch" \
        -DCMAKE_TOOLCHAIN_FILE="$ORVANE_ROOT/cmake/${toolchain[$arch]}.cmake" -DCMAKE_BUILD_TYPE=Release \
        -DORVANE_WINEPREFIX="$ORVANE_WINEPREFIX" -DORVANE_EMPTY_WINEPREFIX="$ORVANE_EMPTY_WINEPREFIX" \
        "${side_by_side[@]}" > "$ORVANE_BUILD_ROOT/configure-$arch.log" 2>&1 ||
        { cat "$ORVANE_BUILD_ROOT/configure-$arch.log"; echo "configuring the $arch build failed" >&2; exit 1; }
done
step_done
# The two builds share the machine's cores; ORVANE_BUILD_JOBS caps each one's parallel jobs.
jobs=${ORVANE_BUILD_JOBS:-$(( ($(nproc) + 1) / 2 ))}
declare -A bitness=([x86]=32-bit [x64]=64-bit)
for arch in "${ORVANE_ARCHITECTURES[@]}"; do
    step "building the ${bitness[$arch]} modules and tests in $(shown "$ORVANE_BUILD_ROOT/$arch") (log: $(shown "$ORVANE_BUILD_ROOT/build-$arch.log"))"
done
pids=()
for arch in "${ORVANE_ARCHITECTURES[@]}"; do
    cmake --build "$ORVANE_BUILD_ROOT/$arch" -j "$jobs" > "$ORVANE_BUILD_ROOT/build-$arch.log" 2>&1 &
    pids+=($!)
done
# How far each build is: the last percentage its log shows.
build_progress() {
    local arch percent shown_progress=()
    for arch in "${ORVANE_ARCHITECTURES[@]}"; do
        percent=$(grep -o '^\[ *[0-9]*%\]' "$ORVANE_BUILD_ROOT/build-$arch.log" 2>/dev/null | tail -n 1 | tr -d '[] ' || true)
        shown_progress+=("$arch ${percent:-0%}")
    done
    printf 'building: %s' "${shown_progress[0]}"
    printf ', %s' "${shown_progress[@]:1}"
}
wait_with_progress build_progress "${pids[@]}"
failed=0
for i in "${!pids[@]}"; do
    if ! wait "${pids[$i]}"; then
        arch=${ORVANE_ARCHITECTURES[$i]}
        cat "$ORVANE_BUILD_ROOT/build-$arch.log"
        echo "the $arch build failed (log: $ORVANE_BUILD_ROOT/build-$arch.log)" >&2
        failed=1
    fi
done
((failed == 0)) || exit 1
step_done "both built"

source "$ORVANE_ROOT/scripts/wine-session.sh"
pids=() made=()
for prefix in "$ORVANE_WINEPREFIX" "$ORVANE_EMPTY_WINEPREFIX"; do
    if [[ -f "$prefix/system.reg" ]] && ! grep -qx '#arch=win64' "$prefix/system.reg"; then
        echo "$prefix is a 32-bit Wine prefix; the project needs a 64-bit one there: remove it" >&2
        exit 1
    fi
    if [[ ! -f "$prefix/system.reg" ]]; then
        WINEPREFIX="$prefix" "${ORVANE_WINE_START[@]}" wineboot -i >/dev/null 2>&1 </dev/null &
        pids+=($!) made+=("$(shown "$prefix")")
    fi
done
if ((${#pids[@]})); then
    step "making the 64-bit Wine prefixes ${made[*]}"
    wait_with_progress still_running "${pids[@]}"
    for pid in "${pids[@]}"; do wait "$pid"; done
    for prefix in "$ORVANE_WINEPREFIX" "$ORVANE_EMPTY_WINEPREFIX"; do WINEPREFIX="$prefix" wineserver -w; done
    step_done made
fi
# Registration reaches the prefix's files when its Wine server ends.
step "registering the 32-bit and the 64-bit OrvaneLib.dll and VariantEnum.dll in $(shown "$WINEPREFIX")"
wine_session_start
for arch in "${ORVANE_ARCHITECTURES[@]}"; do
    ORVANE_ARCH=$arch ORVANE_BUILD="$ORVANE_BUILD_ROOT/$arch" "$ORVANE_ROOT/scripts/register-modules"
done
wine_session_stop
step_done registered
echo "set-up done in $((SECONDS - setup_started)) s"
