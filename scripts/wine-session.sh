# Sourced: wine_session_start starts the prefix's server and services with their output on
# /dev/null (a Wine process started later by a test would otherwise inherit the test's output
# and keep it open); wine_session_stop ends them, for this prefix only.
wine_session_start() {
    # A server still running for this prefix (one that is winding down, or one left behind) would
    # refuse a second one: end it first.
    wine_session_stop
    wineserver -p >/dev/null 2>&1 </dev/null
    in_wine x64 wineboot >/dev/null 2>&1 </dev/null
}

wine_session_stop() {
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
}
