# Sourced by the shell tests that install or register the modules (after scripts/wine-env.sh):
# what a script client of either architecture meets in the current prefix.

# creation <arch> [program identifier]: what the script host of that architecture reports when a
# script creates the registry and walks it: "created, walked a" or "not creatable". The host
# answers 0 even when the script dies, so another exit code means it did not run the script: that
# is said after what it printed.
creation() {
    local script output status
    script=$(windows_path "$ORVANE_ROOT/tests/support/create-and-walk.vbs")
    output=$(in_wine "$1" cscript //nologo "$script" "${2:-OrvaneLib.COrvane}" 2>&1)
    status=$?
    output=${output//$'\r'/}
    ((status == 0)) || output+=" (the script host exited with $status)"
    printf '%s\n' "$output"
}

# registry_value <arch> <key>: the default value of HKEY_CLASSES_ROOT\<key> as programs of that
# architecture see it; empty when the key or value is missing.
registry_value() {
    in_wine "$1" reg query "HKCR\\$2" /ve 2>/dev/null | tr -d '\r' | sed -n 's/^ *(Default) *REG_SZ *//p'
}
