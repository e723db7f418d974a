# Sourced by the tests of the installer packages (after scripts/wine-env.sh): the registry and
# Program Files as an administrator inspects them, and msiexec. The test sets $work (its folder),
# $ours (a pattern of what is the project's in the registry) and fail().

# registry_state <name>: what both registry views hold of ours among the classes
# (HKLM\Software\Classes) and the installed programs' list, each key with its values, in
# $work/<name>-<view>.reg. (The platform's own programs record their parts there when they first
# run: the clients of this test do.)
registry_state() {
    local view key
    for view in 32 64; do
        : > "$work/$1-$view.reg"
        for key in 'Classes' 'Microsoft\Windows\CurrentVersion\Uninstall'; do
            rm -f "$work/raw.reg"
            in_wine x64 reg export "HKLM\\Software\\$key" "$(windows_path "$work/raw.reg")" "/reg:$view" /y \
                >/dev/null 2>&1 </dev/null
            if [[ ! -f $work/raw.reg ]]; then
                [[ $key == Classes ]] && fail "HKLM\\Software\\Classes, registry view $view, cannot be read"
                continue
            fi
            iconv -f UTF-16 -t UTF-8 "$work/raw.reg" | tr -d '\r' |
                OURS=$ours perl -00 -ne 'print if /$ENV{OURS}/io' >> "$work/$1-$view.reg"
        done
    done
}

# same_state <before> <after> <what>: fails when a registry view differs.
same_state() {
    local view
    for view in 32 64; do
        diff "$work/$1-$view.reg" "$work/$2-$view.reg" > "$work/diff" ||
            fail "$3, $view-bit view:"$'\n'"$(head -40 "$work/diff")"
    done
}

# classes <name>: the classes of ours that the clients of both architectures see, the installer
# service's records aside: each key with its values, once, in name order, the 64-bit view's
# window on the 32-bit one read as the 32-bit view. (Where the platform keeps a key that both
# views share depends on the program that wrote it; the view of each class's module is checked on
# its own.)
classes() {
    cat "$work/$1-32.reg" "$work/$1-64.reg" | perl -00 -ne '
        s/^\[HKEY_LOCAL_MACHINE\\Software\\Classes\\Wow6432Node\\/[HKEY_LOCAL_MACHINE\\Software\\Classes\\/;
        $seen{$_} = 1 if /^\[HKEY_LOCAL_MACHINE\\Software\\Classes\\/ && !/^\[[^\]]*\\Classes\\Installer[\\\]]/;
        END { print sort keys %seen }'
}

program_files() {  # program_files x86|x64: the Unix path of that Program Files
    local folder="Program Files"
    [[ $1 == x86 ]] && folder="Program Files (x86)"
    echo "$WINEPREFIX/drive_c/$folder"
}

windows_folder() {  # windows_folder x86|x64: the same Program Files as programs name it
    if [[ $1 == x86 ]]; then echo 'C:\Program Files (x86)'; else echo 'C:\Program Files'; fi
}

msiexec() {  # msiexec /i|/x <package> [properties]: echoes msiexec's exit code (cut to 8 bits: 1603 is 67)
    local action=$1 package=$2
    shift 2
    in_wine x64 msiexec "$action" "$(windows_path "$package")" "$@" /qn > "$work/msiexec.out" 2>&1 </dev/null
    echo $?
}

log_text() {  # log_text <file>: an installer log as UTF-8 text (the platform may write it as UTF-16)
    if [[ $(head -c 2 "$1" | od -An -tx1 | tr -d ' ') == fffe ]]; then
        iconv -f UTF-16 -t UTF-8 "$1"
    else
        cat "$1"
    fi | tr -d '\r'
}

listing() {  # listing <package> 32|64: the package's entry in Add/Remove Programs, in that registry view
    local key code listed
    code=$(property "$1" ProductCode)
    key="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$code"
    listed=$(in_wine x64 reg query "$key" "/reg:$2" 2>/dev/null </dev/null) && tr -d '\r' <<< "$listed"
}

property() {  # property <package> <name>: a value of the package's Property table
    msiinfo export "$1" Property | tr -d '\r' | sed -n "s/^$2\t//p"
}
