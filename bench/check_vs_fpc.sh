#!/bin/sh
# Times wfoldc --check of examples/ratingbar.cpt (the Lazarus target: the unit and its registration
# unit compiled, the designer's view program linked and run under heaptrc) against Free Pascal
# compiling and linking a minimal program against the same no-GUI LCL, with the same options
# (-Mdelphi -ve -gh -gl). The two are timed in turns in one run, so that both see the same machine,
# warm: one turn of each before the timed ones compiles Lazarus's units into the check's cache
# (a folder of the run's own) and fills the page cache.
# Goal: the check at most 1.5 x the minimal program.
#
# Each figure is the median of the turns. With WFOLDC_BEFORE set to another wfoldc (an earlier
# build, with its wfoldc-qt.so beside it), that one is timed in the same turns too.
#
# usage: bench/check_vs_fpc.sh PATH/TO/wfoldc [RUNS]   (7 by default; LAZARUS_DIR, FPC may be set)
set -eu

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: $0 PATH/TO/wfoldc [RUNS]" >&2
    exit 2
fi
wfoldc=$1
runs=${2:-7}
before=${WFOLDC_BEFORE:-}
fpc=${FPC:-fpc}
laz=${LAZARUS_DIR:-/usr/lib/lazarus/2.2.6}
src=$(cd "$(dirname "$0")/.." && pwd)
for exe in "$wfoldc" ${before:+"$before"}; do
    if [ ! -x "$exe" ]; then
        echo "$0: $exe is not an executable" >&2
        exit 2
    fi
done
platform=$("$fpc" -iTP)-$("$fpc" -iTO)

work=$(mktemp -d "${TMPDIR:-/tmp}/check-vs-fpc.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
export XDG_CACHE_HOME="$work/cache"
units=$XDG_CACHE_HOME/wrenfold/lazarus-units/$(basename "$laz")

mkdir "$work/minimal"
cat > "$work/minimal/minimal.lpr" <<'PAS'
program minimal;

{$mode delphi}

uses
  Interfaces, Forms, Classes;

begin
end.
PAS
minimal() {
    "$fpc" -Mdelphi -ve -gh -gl -Fu"$units/nogui" -Fu"$laz/lcl/units/$platform" -Fu"$laz/components/lazutils/lib/$platform" \
        -FE"$work/minimal" -FU"$work/minimal" "$work/minimal/minimal.lpr" > "$work/minimal.out" 2>&1
}
# check WFOLDC: the check, which must pass
check() {
    "$1" --check --target lazarus "$src/examples/ratingbar.cpt" > "$work/check.out" 2>&1 || {
        echo "$0: $1 --check failed:" >&2
        cat "$work/check.out" >&2
        exit 1
    }
}

now() { date +%s%N; }
median() {
    sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# warm-up: the check compiles Lazarus's units into its cache first, which the minimal program uses
check "$wfoldc"
minimal || {
    echo "$0: the minimal program does not compile:" >&2
    cat "$work/minimal.out" >&2
    exit 1
}
[ -n "$before" ] && check "$before"

: > "$work/c.ms"
: > "$work/m.ms"
: > "$work/b.ms"
i=0
while [ $i -lt "$runs" ]; do
    t0=$(now)
    check "$wfoldc"
    t1=$(now)
    minimal
    t2=$(now)
    echo $(((t1 - t0) / 1000000)) >> "$work/c.ms"
    echo $(((t2 - t1) / 1000000)) >> "$work/m.ms"
    if [ -n "$before" ]; then
        t0=$(now)
        check "$before"
        t1=$(now)
        echo $(((t1 - t0) / 1000000)) >> "$work/b.ms"
    fi
    i=$((i + 1))
done
c=$(median < "$work/c.ms")
m=$(median < "$work/m.ms")
echo "wfoldc --check ratingbar.cpt (lazarus) against fpc minimal.lpr (no-GUI LCL), median of $runs turns"
echo "$c $m" | awk '{ r = $1 / $2
    printf "check %.2f s, minimal program %.2f s, ratio %.2f (goal <= 1.5: %s)\n", $1 / 1e3, $2 / 1e3, r, r <= 1.5 ? "met" : "NOT met" }'
if [ -n "$before" ]; then
    b=$(median < "$work/b.ms")
    echo "$b $m" | awk '{ printf "before: check %.2f s, ratio %.2f\n", $1 / 1e3, $1 / $2 }'
fi
for turns in c:check m:minimal b:before; do
    f=${turns%%:*}
    [ -s "$work/$f.ms" ] && echo "${turns#*:}, each turn (ms): $(tr '\n' ' ' < "$work/$f.ms")"
done
exit 0
