#!/bin/sh
# Times wfoldc turning a large component file into a unit against cat moving the same bytes:
# reading the component file and writing a copy of the unit. Prints the ratio of the two mean
# times; the target is a ratio of at most 4.
#
# usage: bench/wfoldc_vs_cat.sh PATH/TO/wfoldc [PROPERTIES]   (PROPERTIES defaults to 200000)
set -eu

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: $0 PATH/TO/wfoldc [PROPERTIES]" >&2
    exit 2
fi
wfoldc=$1
count=${2:-200000}
if [ ! -x "$wfoldc" ]; then
    echo "$0: $wfoldc is not an executable" >&2
    exit 2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/wfoldc-vs-cat.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
cpt=$work/big.cpt
unit=$work/out.pas

# The component file: a few types of each kind and COUNT properties in the same mix as the core
# benchmarks (types, defaults, Get functions, Set procedures with samples, array properties).
awk -v n="$count" 'BEGIN {
    ORS = "\r\n"
    print "[Wrenfold 1.0]"; print "TBenchComponent"; print "TComponent"; print "Samples"; print ""
    print "[NewTypes]"
    print "TPets,1,Dogs, Cats, Horses"
    print "TChars,0,'"'"'1'"'"'..'"'"'z'"'"'"
    print "TRec,2,    i: Integer;CRLF    s: String;CRLF    d: Double;CRLF    {etc;}CRLF"
    print "TThing,3,ThingUnit"
    print "TAlias,4,Integer"
    print ""
    print "[Properties]"
    split("Integer String Boolean Double Char TPets WORD TThing", types, " ")
    split("10|'"'"'abc'"'"'|True|1.5|'"'"'a'"'"'|Cats||", defaults, "|")
    for (i = 0; i < n; i++) {
        k = i % 8 + 1
        name = "Property" i
        get = (i % 3 == 0) ? "Get" name : ""
        set = (i % 2 == 0) ? "Set" name : ""
        inif = (i % 4 == 0) ? "T" : "F"
        incase = (i % 6 == 0) ? "T" : "F"
        isarray = (i % 10 == 9) ? "T" : "F"
        size = (isarray == "T") ? "10" : ""
        print name "," types[k] "," defaults[k] "," get "," set "," size "," inif "," incase "," isarray
    }
    print ""
    print "[End]"
}' > "$cpt"

# One run first: it makes the unit that the cat side copies, and shows that wfoldc works.
"$wfoldc" -o "$unit" "$cpt"
echo "component file: $(wc -c < "$cpt") bytes, $count properties; unit: $(wc -c < "$unit") bytes"

wfoldc_cmd="'$wfoldc' -o '$unit' '$cpt'"
cat_cmd="cat '$cpt' > /dev/null; cat '$unit' > '$work/copy.pas'"

if command -v hyperfine > /dev/null 2>&1; then
    hyperfine --style basic --warmup 2 --runs 10 --export-csv "$work/times.csv" \
        -n wfoldc "$wfoldc_cmd" -n cat "$cat_cmd"
    # The CSV has one row per command: command,mean,stddev,median,user,system,min,max (seconds).
    wfoldc_s=$(awk -F, '$1 == "wfoldc" { print $2 }' "$work/times.csv")
    cat_s=$(awk -F, '$1 == "cat" { print $2 }' "$work/times.csv")
    # Processor time as well: on a busy machine the wall times also hold the waits for a core.
    awk -F, '$1 == "wfoldc" { w = $5 + $6 } $1 == "cat" { c = $5 + $6 }
        END { printf "processor time (user + system): wfoldc %.1f ms, cat %.1f ms, ratio %.2f\n",
              w * 1000, c * 1000, w / c }' "$work/times.csv"
else
    runs=10
    mean() {  # mean wall time of COMMAND over $runs runs, in seconds
        total=0
        i=0
        while [ $i -lt $runs ]; do
            start=$(date +%s%N)
            sh -c "$1"
            end=$(date +%s%N)
            total=$((total + end - start))
            i=$((i + 1))
        done
        awk -v t="$total" -v r="$runs" 'BEGIN { printf "%.6f", t / r / 1e9 }'
    }
    sh -c "$wfoldc_cmd"; sh -c "$cat_cmd"  # warm-up
    wfoldc_s=$(mean "$wfoldc_cmd")
    cat_s=$(mean "$cat_cmd")
fi

awk -v w="$wfoldc_s" -v c="$cat_s" 'BEGIN {
    ratio = w / c
    printf "wfoldc: %.1f ms   cat: %.1f ms   ratio: %.2f (target <= 4: %s)\n",
        w * 1000, c * 1000, ratio, ratio <= 4 ? "met" : "NOT met"
}'
