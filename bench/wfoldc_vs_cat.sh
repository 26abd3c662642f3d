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
# Goals: wfoldc at most 1.5 x the durable copy at the full size; growth at most 11.
#
# usage: bench/wfoldc_vs_cat.sh PATH/TO/wfoldc [PROPERTIES [RUNS]]   (200000 and 5 by default)
set -eu

if [ $# -lt 1 ] || [ $# -gt 3 ]; then
    echo "usage: $0 PATH/TO/wfoldc [PROPERTIES [RUNS]]" >&2
    exit 2
fi
wfoldc=$1
count=${2:-200000}
runs=${3:-5}
if [ ! -x "$wfoldc" ]; then
    echo "$0: $wfoldc is not an executable" >&2
    exit 2
fi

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

# measure CPT: prints "WFOLDC_MS COPY_MS", the mean wall times over $runs turns (after one warm-up
# turn, which also makes the unit the copy side copies and shows that wfoldc works).
measure() {
    cpt=$1
    unit=$work/out.pas
    "$wfoldc" -o "$unit" "$cpt"
    # wfoldc writing over its own unedited unit reads the component file, the unit and its kept
    # base, and writes the unit and the base again: the copy side reads and writes as many bytes.
    copy() {
        cat "$cpt" "$unit" "$work/.wrenfold/out.pas" > /dev/null
        cat "$unit" > "$work/copy.tmp"
        cat "$work/.wrenfold/out.pas" > "$work/copy2.tmp"
        sync "$work/copy.tmp" "$work/copy2.tmp"
        mv "$work/copy.tmp" "$work/copy.pas"
        mv "$work/copy2.tmp" "$work/copy2.pas"
        sync "$work"
    }
    copy
    w=0
    c=0
    i=0
    while [ $i -lt "$runs" ]; do
        t0=$(now)
        "$wfoldc" -o "$unit" "$cpt"
        t1=$(now)
        copy
        t2=$(now)
        w=$((w + t1 - t0))
        c=$((c + t2 - t1))
        i=$((i + 1))
    done
    awk -v w="$w" -v c="$c" -v r="$runs" 'BEGIN { printf "%.1f %.1f", w / r / 1e6, c / r / 1e6 }'
}

tenth=$((count / 10))
for kind in mixed types; do
    many=0
    [ "$kind" = types ] && many=1
    make_cpt "$work/small.cpt" "$tenth" "$many"
    make_cpt "$work/big.cpt" "$count" "$many"
    small=$(measure "$work/small.cpt")
    big=$(measure "$work/big.cpt")
    echo "$kind: component file $(wc -c < "$work/big.cpt") bytes, unit $(wc -c < "$work/out.pas") bytes"
    echo "$small $big" | awk -v kind="$kind" -v n="$count" -v t="$tenth" '{
        ratio = $3 / $4
        growth = $3 / $1
        printf "%s: %d properties: wfoldc %.1f ms, durable copy %.1f ms, ratio %.2f (goal <= 1.5: %s)\n",
            kind, n, $3, $4, ratio, ratio <= 1.5 ? "met" : "NOT met"
        printf "%s: %d properties: wfoldc %.1f ms, durable copy %.1f ms, ratio %.2f\n", kind, t, $1, $2, $1 / $2
        printf "%s: growth from %d to %d properties: %.2f x the time (goal <= 11: %s)\n",
            kind, t, n, growth, growth <= 11 ? "met" : "NOT met"
    }'
done
