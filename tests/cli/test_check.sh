#!/bin/sh
# wfoldc --check as a whole command, with the installed Free Pascal and LCL:
#   sh test_check.sh WFOLDC SOURCE_DIR
# Every example passes on every target; every unit of tests/pascal/designer/faults fails with its
# fault named (a table below: a unit added there without a row fails the test); a component file
# whose type names an undeclared identifier fails with the error mapped to that type; without
# Free Pascal on the PATH it names the Debian packages and exits with 4. The check's cache is
# XDG_CACHE_HOME, which ctest points into the build tree.
set -u
wfoldc=$1
src=$2
case $wfoldc in /*) ;; *) wfoldc=$(pwd)/$wfoldc ;; esac
export LC_ALL=C
tmp=$(mktemp -d "${TMPDIR:-/tmp}"/wfoldc-check.XXXXXX) || exit 1
trap 'rm -rf "$tmp"' EXIT
export XDG_CONFIG_HOME="$tmp/config"
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
# check WANTED ARGUMENTS...: runs wfoldc --check with its report in $tmp/out (and stderr in $tmp/err)
check() {
    wanted=$1
    shift
    "$wfoldc" --check "$@" >"$tmp/out" 2>"$tmp/err"
    got=$?
    [ "$got" -eq "$wanted" ] || fail "exit $got, not $wanted: --check $*: $(cat "$tmp/out" "$tmp/err")"
}
has() { grep -qF -- "$2" "$1" || fail "$1 lacks \"$2\": $(cat "$1")"; }
last_line() { [ "$(tail -n 1 "$1")" = "$2" ] || fail "the last line of $1 is \"$(tail -n 1 "$1")\", not \"$2\""; }

# --- every example on every target
for cpt in "$src"/examples/*.cpt; do
    for target in delphi5 delphi lazarus; do
        check 0 --target "$target" "$cpt"
        last_line "$tmp/out" "result: pass"
        case $target in
            lazarus) grep -qF "Delphi may differ" "$tmp/out" && fail "a Lazarus check says Delphi may differ" ;;
            *) has "$tmp/out" "checked with Free Pascal; Delphi may differ" ;;
        esac
    done
done
# the registration unit is compiled too
check 0 --target lazarus "$src/examples/ratingbar.cpt"
has "$tmp/out" "compiles: RatingBarReg.pas"

# --- a unit written with its palette icon ({$R *.dcr}) is checked as it stands, the icon's file left empty
mkdir "$tmp/rb"
cp -r "$src/examples/ratingbar.cpt" "$src/examples/icons" "$tmp/rb/"
"$wfoldc" --target delphi5 -o "$tmp/rb/RatingBar.pas" "$tmp/rb/ratingbar.cpt" 2>/dev/null || fail "writing RatingBar.pas"
has "$tmp/rb/RatingBar.pas" '{$R *.dcr}'
check 0 --target delphi5 "$tmp/rb/RatingBar.pas"
has "$tmp/out" "note: RatingBar.dcr is left empty: the palette icon is not checked"
last_line "$tmp/out" "result: pass"

# --- every fault unit: exit 1 and its fault named (SoundComponent is the sound one)
fault_of() {
    case $1 in
        CharSet) echo "Letters is published: the designer cannot show or stream a property of its type" ;;
        DanglingReference) echo "freed: Buddy still refers to a component of another owner after it was freed" ;;
        KeptFont) echo "assigned: Font keeps the object assigned to it instead of copying it" ;;
        LeakyComponent) echo "leaks: memory left unfreed (heaptrc)" ;;
        LostEmptyString) echo "empty, binary: Caption was '', comes back 'abc'" ;;
        PublishedArray) echo "Labels is published: the designer cannot show or stream a property of its type" ;;
        SpeckControl) echo "a new control is 0 x 0 pixels" ;;
        UncreatedFont) echo "Font is nil on a new component" ;;
        UnstoredOwned) echo "changed, binary: Lines was (TStringList) 'a line of Lines" ;;
        WrongDefault) echo "Rating is 0 on a new component; its default directive says 3" ;;
        SoundComponent) echo "" ;;
        *) echo "?" ;;
    esac
}
for unit in "$src"/tests/pascal/designer/faults/*.pas; do
    name=$(basename "$unit" .pas)
    fault=$(fault_of "$name")
    if [ "$fault" = "?" ]; then
        fail "$name.pas has no row in this test's table of faults"
    elif [ -z "$fault" ]; then
        check 0 --target lazarus "$unit"
        last_line "$tmp/out" "result: pass"
    else
        check 1 --target lazarus "$unit"
        has "$tmp/out" "$fault"
        has "$tmp/out" "designer's view of T$name"
        tail -n 1 "$tmp/out" | grep -qE '^result: [0-9]+ faults? found$' || fail "$name: no result line: $(tail -n 1 "$tmp/out")"
    fi
done

# --- a type that names an undeclared identifier: the error is mapped to that type
printf '[Wrenfold 1.0]\r\nTStarGauge\r\nTComponent\r\nSamples\r\n\r\n[NewTypes]\r\nTStars,4,1..MaxStars\r\n\r\n[Properties]\r\nStars,TStars,1,,,,F,F,F\r\n\r\n[End]\r\n' >"$tmp/stargauge.cpt"
for target in delphi5 lazarus; do
    check 1 --target "$target" "$tmp/stargauge.cpt"
    has "$tmp/out" "does not compile: StarGauge.pas"
    has "$tmp/out" 'Error: Identifier not found "MaxStars"'
    grep -A1 -F 'Identifier not found "MaxStars"' "$tmp/out" | grep -qF "from the type TStars (its definition names MaxStars)" ||
        fail "the error is not mapped to TStars: $(cat "$tmp/out")"
done

# --- Free Pascal off the PATH: the packages named, exit 4, nothing written to the cache
mkdir "$tmp/bin"
for tool in sort tr; do ln -s "$(command -v "$tool")" "$tmp/bin/$tool"; done
PATH="$tmp/bin" XDG_CACHE_HOME="$tmp/cache" "$wfoldc" --check "$src/examples/foo.cpt" >"$tmp/out" 2>"$tmp/err"
got=$?
[ "$got" -eq 4 ] || fail "without fpc: exit $got, not 4"
has "$tmp/err" "fp-compiler, lcl-units-2.2, lcl-nogui-2.2, lazarus-src-2.2"
[ -e "$tmp/cache" ] && fail "without fpc the cache was written"

# --- usage
check 2 -o "$tmp/x.pas" "$src/examples/foo.cpt"
check 2

if [ "$failures" -gt 0 ]; then
    echo "$failures failure(s)" >&2
    exit 1
fi
echo "wfoldc --check: all passed"
