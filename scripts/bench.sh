#!/usr/bin/env bash
# bench.sh [parts]: builds and registers both modules, then runs the benchmark: every operation of
# OrvaneLib against what a client of the raw DOM writes for the same work, from C++ early bound,
# C++ late bound (IDispatch::Invoke), VBScript and JScript (cscript), plus how a walk grows with the
# number of children, memory over many calls and whether both modules may unload. Prints the
# tables (bench/tables.awk: medians; a ratio is OrvaneLib's time over the raw DOM's) and keeps them
# in <build>/bench/run/tables.md. It measures the 32-bit build and its clients; ORVANE_ARCH=x64
# measures the 64-bit ones.
# ORVANE_BENCH_ROUNDS (default 7 for C++, 5 for scripts) and ORVANE_BENCH_CALLS (default 10^6)
# shorten a run; `scripts/bench.sh early late` runs only those C++ parts (of early, late, scaling,
# memory, tool) and no scripts.
set -euo pipefail
here="$(dirname "${BASH_SOURCE[0]}")"
"$here/setup.sh" >&2
source "$here/wine-env.sh"
source "$here/wine-session.sh"

work="$ORVANE_BUILD/bench/run"
mkdir -p "$work"
cd "$work"

# The fixture: a root with ten properties, a group with none, groups of 10 and 1000 sub-groups,
# a group with 1000 properties and a three-level path. Every element ends with its value text.
{
    printf '<Root'
    for i in $(seq 0 9); do printf ' p%d="v%d"' "$i" "$i"; done
    printf '><Empty>e</Empty><Ten>'
    for i in $(seq 0 9); do printf '<g%d>x</g%d>' "$i" "$i"; done
    printf 't</Ten><Big>'
    for i in $(seq 0 999); do printf '<g%d>x</g%d>' "$i" "$i"; done
    printf 'b</Big><Wide'
    for i in $(seq 0 999); do printf ' p%d="v"' "$i"; done
    printf '>w</Wide><a><b><c>x</c>b</b>a</a>r</Root>'
} > fixture.xml
# Files of about 30 KB and 3 MB to load and save, and one of about 30 MB to save.
for size in 30k:440 3m:44000 30m:440000; do
    awk -v n="${size#*:}" 'BEGIN {
        printf "<Settings>";
        for (i = 0; i < n; i++) printf "<Group name=\"entry %d\" size=\"%d\" on=\"yes\">value %d</Group>", i, i * 7, i;
        printf "</Settings>";
    }' > "load-${size%%:*}.xml"
done

wine_session_start
trap wine_session_stop EXIT
results="$work/results.txt"
: > "$results"
run() {
    # A part that fails prints why; its lines are left out and the run goes on.
    "$@" 2>&1 | tr -d '\r' | tee -a "$results" | grep -v '^result' >&2 || true
}
run in_wine "$ORVANE_ARCH" "$(windows_path "$ORVANE_BUILD/bench/orvane_bench.exe")" "$@"
if (($# == 0)); then
    for script in bench.vbs bench.js; do
        run in_wine "$ORVANE_ARCH" cscript //nologo "$(windows_path "$ORVANE_ROOT/bench/$script")" "${ORVANE_BENCH_ROUNDS:-5}"
    done
fi

awk -f "$ORVANE_ROOT/bench/tables.awk" "$results" | tee "$work/tables.md"
