# Sourced: wine_session_start starts the prefix's server and services with their output on
# /dev/null (a Wine process started later by a test would otherwise inherit the test's output
# and keep it open) and keeps the prefix's desktop open for the session (see keep_desktop);
# wine_session_stop ends them, for this prefix only.
wine_session_start() {
    # A server still running for this prefix (one that is winding down, or one left behind) would
    # refuse a second one: end it first.
    wine_session_stop
    wineserver -p >/dev/null 2>&1 </dev/null
    in_wine x64 wineboot >/dev/null 2>&1 </dev/null
    keep_desktop
}

# Wine starts the desktop's process from the first program that needs it (a COM apartment does),
# and that process holds the program's output open until the desktop closes, a second after its
# last user: a test whose program started it would wait for all the others. The build's keeper
# starts the desktop with its output on /dev/null and uses it until the server ends (before the
# first build there is no keeper, and nothing runs that needs one).
keep_desktop() {
    local keeper="$ORVANE_BUILD_ROOT/x64/tests/desktop_keeper.exe" ready i
    [[ -f $keeper ]] || return 0
    ready=$(mktemp -u "${TMPDIR:-/tmp}/orvane-desktop.XXXXXX")
    in_wine x64 "$keeper" "$(windows_path "$ready")" >/dev/null 2>&1 </dev/null &
    for ((i = 0; i < 200; i++)); do
        [[ -e $ready ]] && break
        sleep 0.05
    done
    if [[ -e $ready ]]; then rm -f "$ready"; else echo "the desktop keeper did not start in $WINEPREFIX" >&2; fi
}

wine_session_stop() {
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
    wine_server_folder_remove "$WINEPREFIX"
}

# The server keeps its lock and socket in a folder of the temporary folder named after the
# prefix's device and inode, and leaves it when it ends; once the server is gone it goes too, so
# runs (each save-on-disk run makes a new prefix) do not pile folders up there.
wine_server_folder_remove() {  # <prefix>
    local name folder
    [[ -d $1 ]] || return 0
    name=$(printf 'server-%x-%x' "$(stat -L -c %d "$1")" "$(stat -L -c %i "$1")")
    for folder in /tmp/wine-*/"$name" /tmp/.wine-*/"$name"; do
        [[ -d $folder ]] || continue
        rm -rf "$folder"
        rmdir "$(dirname "$folder")" 2>/dev/null || true
    done
}
