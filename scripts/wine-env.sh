# Sourced by the project's scripts: where the builds and the Wine prefix are, and how a program of
# either architecture starts in that prefix; Wine runs quiet and headless.
#
#   ORVANE_BUILD_ROOT  holds both builds (x86/ and x64/) and the prefix; default <source>/build
#   ORVANE_ARCH        x86 (default) or x64: the build that a script serves
#   ORVANE_BUILD       that build's directory; default <root>/<arch>
#   ORVANE_WINEPREFIX  the prefix; default <root>/wineprefix64
#   ORVANE_EMPTY_WINEPREFIX  a second 64-bit prefix in which nothing of the project is registered
#                      (for registration-free use and the release's installer); default
#                      <root>/wineprefix64-empty
#
# The prefix is a 64-bit (WoW64) one in which both builds are registered side by side, as on
# 64-bit Windows.
ORVANE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
ORVANE_BUILD_ROOT="${ORVANE_BUILD_ROOT:-$ORVANE_ROOT/build}"
ORVANE_ARCH="${ORVANE_ARCH:-x86}"
ORVANE_BUILD="${ORVANE_BUILD:-$ORVANE_BUILD_ROOT/$ORVANE_ARCH}"
export WINEARCH=win64
ORVANE_WINEPREFIX="${ORVANE_WINEPREFIX:-$ORVANE_BUILD_ROOT/wineprefix64}"
ORVANE_EMPTY_WINEPREFIX="${ORVANE_EMPTY_WINEPREFIX:-$ORVANE_BUILD_ROOT/wineprefix64-empty}"
export WINEPREFIX="$ORVANE_WINEPREFIX"
# ORVANE_WINEDEBUG sets the channels for a test that needs them, such as the heap checks.
export WINEDEBUG="${ORVANE_WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

ORVANE_ARCHITECTURES=(x86 x64)

# Wine's loaders start without address-space randomisation where the system lets a program ask
# for that (a container's seccomp filter may not). Debian's Wine has no preloader, and its 64-bit
# loader is linked at 0x7d000000: the kernel puts the loader's heap at a random place in the
# gigabyte after it, and about one start in 8,000 that heap already covers 0x7ffe0000, the page
# Wine needs for the shared user data. The loader then exits with 1 before the program runs,
# printing nothing, and a CreateProcess of it fails (cmd says the program is not recognised,
# 9009). Without randomisation the heap starts right after the loader. Every program Wine starts
# from there inherits the setting.
ORVANE_WINE_START=()
if setarch -R true 2>/dev/null; then ORVANE_WINE_START=(setarch -R); fi

# in_wine <arch> <program> [arguments]: runs a program with the Wine loader of that architecture
# (Debian keeps the 64-bit one off the PATH). A bare name (cscript, regsvr32) is that
# architecture's tool: the 64-bit ones are in system32, the 32-bit ones in syswow64.
in_wine() {
    local arch=$1 program=$2
    shift 2
    local loader=wine tools='C:\windows\syswow64'
    if [[ $arch == x64 ]]; then
        loader=/usr/lib/wine/wine64
        tools='C:\windows\system32'
    fi
    [[ $program == */* || $program == *\\* || $program == *.* ]] || program="$tools\\$program.exe"
    "${ORVANE_WINE_START[@]}" "$loader" "$program" "$@"
}

# windows_path <unix path>: the same file as Windows programs reach it, through drive Z:.
windows_path() {
    local path
    path=$(realpath -m "$1")
    printf 'Z:%s\n' "${path//\//\\}"
}
