#!/usr/bin/env bash
# bench.sh [rounds]: builds and registers both modules, then runs the benchmark: every operation of
# OrvaneLib against the raw DOM calls doing the same work, from C++ early bound, C++ late bound
# (IDispatch::Invoke), VBScript and JScript (cscript), plus how a walk scales, memory over a
# million calls and whether both modules may unload. Prints the tables (medians; a ratio is
# OrvaneLib's time over the raw DOM's) and keeps them in <build>/bench/run/tables.md. It measures
# the 32-bit build and its clients; ORVANE_ARCH=x64 measures the 64-bit ones.
# ORVANE_BENCH_ROUNDS (default 7 for C++, 5 for scripts) and ORVANE_BENCH_CALLS (default 10^6)
# shorten a run; `scripts/bench.sh early late` runs only those C++ parts and no scripts.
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
# Files of about 30 KB and 3 MB to load and save.
for size in 30k:440 3m:44000; do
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

awk -F '\t' '
function ratio(o, r) { if (r <= 0) return "-"; q = o / r; return sprintf(q >= 10 ? "%.0f×" : "%.2f×", q); }
function us(x) { return sprintf(x >= 100 ? "%.0f" : x >= 1 ? "%.2f" : "%.3f", x); }
$1 == "result" && $2 != "scaling" {
    if (!($3 in seen)) { seen[$3] = 1; order[++ops] = $3; }
    ours[$2, $3] = $4; raw[$2, $3] = $5; have[$2, $3] = 1;
}
$1 == "result" && $2 == "scaling" {
    key = $3; if (!(key in sseen)) { sseen[key] = 1; sorder[++sops] = key; }
    if (!($4 in nseen)) { nseen[$4] = 1; norder[++ns] = $4; }
    sours[key, $4] = $5; sraw[key, $4] = $6;
}
$1 == "memory" { memory = memory sprintf("| %s | %s | %s KB | %s KB | %s KB | %s KB |\n", $2, $3, $4, $5, $6, $7); }
$1 == "unload" { unload[$2] = unload[$2] sprintf(" %s %s;", $3, $4); if (!($2 in useen)) { useen[$2] = 1; uorder[++us_] = $2; } }
END {
    n = split("C++ early|C++ late|VBScript|JScript", clients, "|");
    print "OrvaneLib time / raw DOM time (medians):\n";
    printf "| operation |"; for (c = 1; c <= n; c++) printf " %s |", clients[c]; print "";
    printf "|---|"; for (c = 1; c <= n; c++) printf "---|"; print "";
    for (i = 1; i <= ops; i++) {
        printf "| %s |", order[i];
        for (c = 1; c <= n; c++) printf " %s |", have[clients[c], order[i]] ? ratio(ours[clients[c], order[i]], raw[clients[c], order[i]]) : "";
        print "";
    }
    print "\nMicroseconds per operation, OrvaneLib / raw DOM (medians):\n";
    printf "| operation |"; for (c = 1; c <= n; c++) printf " %s |", clients[c]; print "";
    printf "|---|"; for (c = 1; c <= n; c++) printf "---|"; print "";
    for (i = 1; i <= ops; i++) {
        printf "| %s |", order[i];
        for (c = 1; c <= n; c++) printf " %s |", have[clients[c], order[i]] ? us(ours[clients[c], order[i]]) " / " us(raw[clients[c], order[i]]) : "";
        print "";
    }
    if (sops) {
        print "\nScaling, C++ early: ratio (microseconds per walk, OrvaneLib / raw DOM):\n";
        printf "| walk |"; for (j = 1; j <= ns; j++) printf " %s children |", norder[j]; print "";
        printf "|---|"; for (j = 1; j <= ns; j++) printf "---|"; print "";
        for (i = 1; i <= sops; i++) {
            printf "| %s |", sorder[i];
            for (j = 1; j <= ns; j++) printf " %s (%s / %s) |", ratio(sours[sorder[i], norder[j]], sraw[sorder[i], norder[j]]), us(sours[sorder[i], norder[j]]), us(sraw[sorder[i], norder[j]]);
            print "";
        }
    }
    if (memory != "") {
        print "\nMemory, C++ early, ten kinds of call in turn (the same calls on the raw DOM for comparison):\n";
        print "| side | calls | working set before | after | heap in use before | after |";
        print "|---|---|---|---|---|---|";
        printf "%s", memory;
    }
    if (us_) {
        print "\nDllCanUnloadNow:\n";
        for (i = 1; i <= us_; i++) printf "- %s:%s\n", uorder[i], unload[uorder[i]];
    }
}' "$results" | tee "$work/tables.md"
