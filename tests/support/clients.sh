# Sourced by the shell tests that install or register the modules (after scripts/wine-env.sh):
# what a script client of either architecture meets in the current prefix.

# creation <arch> [program identifier]: what the script host of that architecture reports when a
# script creates the registry and walks it: "created, walked a" or "not creatable".
creation() {
    local script
    script=$(windows_path "$ORVANE_ROOT/tests/support/create-and-walk.vbs")
    in_wine "$1" cscript //nologo "$script" "${2:-OrvaneLib.COrvane}" 2>&1 | tr -d '\r'
}

# registry_value <arch> <key>: the default value of HKEY_CLASSES_ROOT\<key> as programs of that
# architecture see it; empty when the key or value is missing.
registry_value() {
    in_wine "$1" reg query "HKCR\\$2" /ve 2>/dev/null | tr -d '\r' | sed -n 's/^ *(Default) *REG_SZ *//p'
}
