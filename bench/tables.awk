# The benchmark's tables, from the lines its parts print (scripts/bench.sh passes them in):
#   result <client> <operation> <ours µs> <raw µs>
#   walk <kind> <side> <children> <µs per walk>
#   size <document> <operation> <children> <ours µs> <raw µs>
#   memory <run> <side> <calls> <working set before> <after> <heap before> <after>   (KB)
#   unload <when> <module> <answer>
BEGIN { FS = "\t" }

function ratio(o, r) {
    if (r <= 0) return "-"
    q = o / r
    return sprintf(q >= 10 ? "%.0f×" : "%.2f×", q)
}
function us(x) { return sprintf(x >= 100 ? "%.0f" : x >= 1 ? "%.2f" : "%.3f", x) }
# How the time grows with n between two sizes: t grows as n to this power.
function exponent(t1, t2, n1, n2) { return (t1 > 0 && t2 > 0) ? sprintf("%.2f", log(t2 / t1) / log(n2 / n1)) : "-" }
# Keys in the order they first come: items[list, 1..counts[list]].
function remember(list, key) {
    if (!((list, key) in seen)) { seen[list, key] = 1; items[list, ++counts[list]] = key }
}

# One row per operation, one column per client: the ratio, or both times.
function client_table(title, cells,    c, i, op) {
    print title "\n"
    printf "| operation |"; for (c = 1; c <= n; c++) printf " %s |", clients[c]; print ""
    printf "|---|"; for (c = 1; c <= n; c++) printf "---|"; print ""
    for (i = 1; i <= counts["op"]; i++) {
        op = items["op", i]
        printf "| %s |", op
        for (c = 1; c <= n; c++) {
            if (!have[clients[c], op]) printf "  |"
            else if (cells == "ratio") printf " %s |", ratio(ours[clients[c], op], raw[clients[c], op])
            else printf " %s |", us(ours[clients[c], op]) " / " us(raw[clients[c], op])
        }
        print ""
    }
}

$1 == "result" {
    remember("op", $3)
    ours[$2, $3] = $4; raw[$2, $3] = $5; have[$2, $3] = 1
}
$1 == "walk" {
    remember("kind", $2); remember("side " $2, $3); remember("n", $4)
    walk_us[$2, $3, $4] = $5
}
$1 == "size" {
    remember("document", $2); remember("sized op " $2, $3); remember("size n", $4)
    size_ours[$2, $3, $4] = $5; size_raw[$2, $3, $4] = $6
}
$1 == "memory" {
    memory = memory sprintf("| %s | %s | %s | %s KB | %s KB | %s KB | %s KB | %.0f |\n", $2, $3, $4, $5, $6, $7, $8,
                            ($8 - $7) * 1024 / $4)
}
$1 == "unload" { remember("unload", $2); unload[$2] = unload[$2] sprintf(" %s %s;", $3, $4) }

END {
    n = split("C++ early|C++ late|VBScript|JScript|orvane.exe", clients, "|")
    client_table("OrvaneLib time / raw DOM time (medians):", "ratio")
    client_table("\nMicroseconds per operation, OrvaneLib / raw DOM (medians):", "times")
    sizes = counts["n"]
    for (k = 1; k <= counts["kind"]; k++) {
        kind = items["kind", k]
        first = items["n", sizes - 1]; last = items["n", sizes]
        printf "\nA walk over the %s of one group, C++ early: microseconds per walk (the exponent: the time grows as n to it from %s to %s):\n\n", kind, first, last
        printf "| walk |"; for (j = 1; j <= sizes; j++) printf " n = %s |", items["n", j]; print " exponent |"
        printf "|---|"; for (j = 1; j <= sizes; j++) printf "---|"; print "---|"
        sides = counts["side " kind]
        for (s = 1; s <= sides; s++) {
            side = items["side " kind, s]
            printf "| %s |", side
            for (j = 1; j <= sizes; j++) printf " %s |", us(walk_us[kind, side, items["n", j]])
            printf " %s |\n", exponent(walk_us[kind, side, first], walk_us[kind, side, last], first, last)
        }
        ours_side = items["side " kind, 1]
        for (s = 2; s <= sides; s++) {
            side = items["side " kind, s]
            printf "| OrvaneLib / %s |", side
            for (j = 1; j <= sizes; j++) printf " %s |", ratio(walk_us[kind, ours_side, items["n", j]], walk_us[kind, side, items["n", j]])
            print " |"
        }
    }
    sizes = counts["size n"]
    for (k = 1; k <= counts["document"]; k++) {
        doc = items["document", k]
        first = items["size n", 2]; last = items["size n", sizes]
        printf "\nLookups and adds in a group of n children, %s, C++ early: OrvaneLib time / raw DOM time (OrvaneLib µs / raw µs); the exponents (ours / raw): the time grows as n to it from %s to %s:\n\n", doc, first, last
        printf "| operation |"; for (j = 1; j <= sizes; j++) printf " n = %s |", items["size n", j]; print " exponent |"
        printf "|---|"; for (j = 1; j <= sizes; j++) printf "---|"; print "---|"
        for (i = 1; i <= counts["sized op " doc]; i++) {
            op = items["sized op " doc, i]
            printf "| %s |", op
            for (j = 1; j <= sizes; j++) {
                m = items["size n", j]
                printf " %s (%s / %s) |", ratio(size_ours[doc, op, m], size_raw[doc, op, m]), us(size_ours[doc, op, m]), us(size_raw[doc, op, m])
            }
            printf " %s / %s |\n", exponent(size_ours[doc, op, first], size_ours[doc, op, last], first, last),
                exponent(size_raw[doc, op, first], size_raw[doc, op, last], first, last)
        }
    }
    if (memory != "") {
        print "\nMemory, C++ early (the same calls on the raw DOM for comparison):\n"
        print "| calls | side | count | working set before | after | heap in use before | after | heap bytes kept per call |"
        print "|---|---|---|---|---|---|---|---|"
        printf "%s", memory
    }
    if (counts["unload"]) {
        print "\nDllCanUnloadNow:\n"
        for (i = 1; i <= counts["unload"]; i++) printf "- %s:%s\n", items["unload", i], unload[items["unload", i]]
    }
}
