#!/bin/sh
# Times wfoldc turning a large component file into a unit against a durable copy of the same
# bytes: reading the component file, and writing a copy of the unit that is synced to disk and
# renamed into place, as wfoldc's writer does (cat, then sync of the file, mv, sync of the folder).
# The two are timed in turns in one run, so that both see the same machine.
#
# Two component files of PROPERTIES properties each: "mixed", a few types of each kind; and
# "types", the same with one enumeration type per hundred properties, which properties use (the
# checks and the unit look names up among the types for every property). Each is also timed at a
# tenth of the size, for the growth: ten times the work should take at most eleven times the time.
# Goals: wfoldc at most 2 x the durable copy at the full size; growth at most 11. The heap is the C
# library's own, untuned: the figures come from touching less memory, not from the allocator.
#
# Each figure is the median of the turns. With WFOLDC_BEFORE set to another wfoldc (an earlier
# build), that one is timed in the same turns too, for a before-and-after comparison.
#
# usage: bench/wfoldc_vs_cat.sh PATH/TO/wfoldc [PROPERTIES [RUNS]]   (200000 and 5 by default)
set -eu

if [ $# -lt 1 ] || [ $# -gt 3 ]; then
    echo "usage: $0 PATH/TO/wfoldc [PROPERTIES [RUNS]]" >&2
    exit 2
fi
wfoldc=$1
before=${WFOLDC_BEFORE:-}
count=${2:-200000}
runs=${3:-5}
for exe in "$wfoldc" ${before:+"$before"}; do
    if [ ! -x "$exe" ]; then
        echo "$0: $exe is not an executable" >&2
        exit 2
    fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/wfoldc-vs-cat.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

# make_cpt FILE COUNT TYPES_PER_HUNDRED: COUNT properties in the mix of the core benchmarks (types,
# defaults, Get functions, Set procedures with samples, array properties); with TYPES_PER_HUNDRED
# 1, one enumeration type TKind<j> per hundred properties, used by every eighth property in place
# of TPets.
make_cpt() {
    awk -v n="$2" -v many="$3" 'BEGIN {
        ORS = "\r\n"
        print "[Wrenfold 1.0]"; print "TBenchComponent"; print "TComponent"; print "Samples"; print ""
        print "[NewTypes]"
        print "TPets,1,Dogs, Cats, Horses"
        print "TChars,0,'"'"'1'"'"'..'"'"'z'"'"'"
        print "TRec,2,    i: Integer;CRLF    s: String;CRLF    d: Double;CRLF    {etc;}CRLF"
        print "TThing,3,ThingUnit"
        print "TAlias,4,Integer"
        if (many)
            for (j = 0; j * 100 < n; j++) print "TKind" j ",1,k" j "a, k" j "b, k" j "c"
        print ""
        print "[Properties]"
        split("Integer String Boolean Double Char TPets WORD TThing", types, " ")
        split("10|'"'"'abc'"'"'|True|1.5|'"'"'a'"'"'|Cats||", defaults, "|")
        for (i = 0; i < n; i++) {
            k = i % 8 + 1
            type = types[k]; default = defaults[k]
            if (many && k == 6) { j = int(i / 100); type = "TKind" j; default = "k" j "b" }
            name = "Property" i
            get = (i % 3 == 0) ? "Get" name : ""
            set = (i % 2 == 0) ? "Set" name : ""
            inif = (i % 4 == 0) ? "T" : "F"
            incase = (i % 6 == 0) ? "T" : "F"
            isarray = (i % 10 == 9) ? "T" : "F"
            size = (isarray == "T") ? "10" : ""
            print name "," type "," default "," get "," set "," size "," inif "," incase "," isarray
        }
        print ""
        print "[End]"
    }' > "$1"
}

now() { date +%s%N; }

# median: the median of the numbers on standard input, one a line.
median() {
    sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# measure CPT: prints "WFOLDC_MS COPY_MS [BEFORE_MS]", the median wall times of $runs turns (after
# one warm-up turn, which also makes the unit the copy side copies and shows that wfoldc works).
measure() {
    cpt=$1
    unit=$work/BenchComponent.pas
    "$wfoldc" -o "$unit" "$cpt"
    # wfoldc writing over its own unedited unit reads the component file, the unit and its kept
    # base, and writes the unit and the base again: the copy side reads and writes as many bytes.
    copy() {
        cat "$cpt" "$unit" "$work/.wrenfold/BenchComponent.pas" > /dev/null
        cat "$unit" > "$work/copy.tmp"
        cat "$work/.wrenfold/BenchComponent.pas" > "$work/copy2.tmp"
        sync "$work/copy.tmp" "$work/copy2.tmp"
        mv "$work/copy.tmp" "$work/copy.pas"
        mv "$work/copy2.tmp" "$work/copy2.pas"
        sync "$work"
    }
    copy
    [ -n "$before" ] && "$before" -o "$unit" "$cpt"
    : > "$work/w.ms"
    : > "$work/c.ms"
    : > "$work/b.ms"
    i=0
    while [ $i -lt "$runs" ]; do
        t0=$(now)
        "$wfoldc" -o "$unit" "$cpt"
        t1=$(now)
        copy
        t2=$(now)
        echo $(((t1 - t0) / 1000)) >> "$work/w.ms"
        echo $(((t2 - t1) / 1000)) >> "$work/c.ms"
        if [ -n "$before" ]; then
            t0=$(now)
            "$before" -o "$unit" "$cpt"
            t1=$(now)
            echo $(((t1 - t0) / 1000)) >> "$work/b.ms"
        fi
        i=$((i + 1))
    done
    echo "$(median < "$work/w.ms") $(median < "$work/c.ms") $([ -n "$before" ] && median < "$work/b.ms")" |
        awk '{ printf "%.1f %.1f", $1 / 1e3, $2 / 1e3; if (NF > 2) printf " %.1f", $3 / 1e3 }'
}

tenth=$((count / 10))
for kind in mixed types; do
    many=0
    [ "$kind" = types ] && many=1
    make_cpt "$work/small.cpt" "$tenth" "$many"
    make_cpt "$work/big.cpt" "$count" "$many"
    small=$(measure "$work/small.cpt")
    big=$(measure "$work/big.cpt")
    echo "$kind: component file $(wc -c < "$work/big.cpt") bytes, unit $(wc -c < "$work/BenchComponent.pas") bytes, median of $runs turns"
    echo "$small" | awk -v kind="$kind" -v t="$tenth" '{
        printf "%s: %d properties: wfoldc %.1f ms, durable copy %.1f ms, ratio %.2f", kind, t, $1, $2, $1 / $2
        if (NF > 2) printf "; before %.1f ms, ratio %.2f", $3, $3 / $2
        printf "\n"
    }'
    echo "$small $big" | awk -v kind="$kind" -v n="$count" -v t="$tenth" -v half="$(echo "$small" | awk '{print NF}')" '{
        w = $(half + 1); c = $(half + 2)
        ratio = w / c
        growth = w / $1
        printf "%s: %d properties: wfoldc %.1f ms, durable copy %.1f ms, ratio %.2f (goal <= 2: %s)",
            kind, n, w, c, ratio, ratio <= 2 ? "met" : "NOT met"
        if (half > 2) printf "; before %.1f ms, ratio %.2f, growth %.2f", $(half + 3), $(half + 3) / c, $(half + 3) / $3
        printf "\n"
        printf "%s: growth from %d to %d properties: %.2f x the time (goal <= 11: %s)\n",
            kind, t, n, growth, growth <= 11 ? "met" : "NOT met"
    }'
done
