#!/bin/sh
# Folders from someone else: a .wrenfold/ that holds links, FIFOs, folders or broken bases, as a
# repository may bring them. Each row plants a decoy in a fresh folder, runs wfoldc onto it and
# checks the exit status, the message, that the run ends (bounded by processor time; a wall-clock
# limit far above it only catches a run blocked on a file), and that nothing changed outside the
# folder -- nor inside it, when the write was refused.
#   sh test_hostile_folders.sh WFOLDC SOURCE_DIR
set -u
wfoldc=$1
src=$2
case $wfoldc in /*) ;; *) wfoldc=$(pwd)/$wfoldc ;; esac
export TZ=UTC LC_ALL=C SOURCE_DATE_EPOCH=983802600
tmp=$(mktemp -d "${TMPDIR:-/tmp}"/wfoldc-hostile.XXXXXX) || exit 1
trap 'rm -rf "$tmp"' EXIT
export XDG_CONFIG_HOME="$tmp/config"
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

cpt="$src/examples/ratingbar.cpt"
# wfoldc for the rating bar into FOLDER (Lazarus: the registration unit goes to FOLDER/design/)
write() {
    folder=$1
    shift
    (
        ulimit -t 20
        exec timeout -s KILL 300 "$wfoldc" --author A --email "" --copyright C --target lazarus \
            -o "$folder/RatingBar.pas" "$@" "$cpt"
    ) >"$tmp/out" 2>"$tmp/err"
}
# A listing of a tree that tells any change: every entry, its kind, size and link text, and the
# bytes of every regular file (nothing else is opened: a FIFO is never read).
snapshot() {
    (cd "$1" && find . -printf '%p %y %s %l\n' | sort && find . -type f -exec md5sum {} + | sort)
}

# A folder with a unit written once (and so its bases), and an outside folder with a decoy.
fresh() {
    row="$tmp/row$1"
    rm -rf "$row"
    mkdir -p "$row/work" "$row/outside"
    printf 'the decoy outside\n' >"$row/outside/decoy.txt"
    write "$row/work" || fail "row $1: the first write failed: $(cat "$tmp/err")"
    work="$row/work"
}

# plant WHERE KIND: replaces the base at WHERE (unit: .wrenfold/RatingBar.pas; design:
# design/.wrenfold/RatingBarReg.pas) with a decoy of KIND.
plant() {
    case $1 in
        unit) base="$work/.wrenfold/RatingBar.pas" ;;
        design) base="$work/design/.wrenfold/RatingBarReg.pas" ;;
    esac
    rm -f "$base"
    case $2 in
        link-outside) ln -s "$row/outside/decoy.txt" "$base" ;;
        link-zero) ln -s /dev/zero "$base" ;;
        dangling) ln -s "$row/outside/new.txt" "$base" ;;
        fifo) mkfifo "$base" ;;
        folder) mkdir "$base" && printf 'x\n' >"$base/inside" ;;
        nul) printf 'unit RatingBar;\n\000\000 rest\n' >"$base" ;;
        folder-link)
            rm -rf "$(dirname "$base")"
            mkdir "$row/outside/keep"
            ln -s "$row/outside/keep" "$(dirname "$base")"
            ;;
    esac
}

# The user's edit, so that a merge has to read the base: a line added before the unit's first line.
edit() {
    file=$work/RatingBar.pas
    [ "$1" = design ] && file=$work/design/RatingBarReg.pas
    { printf '{ my own line }\n'; cat "$file"; } >"$file.new" && mv "$file.new" "$file"
}

# row NAME WHERE KIND STATUS MESSAGE [OPTION]: plants the decoy, edits the file, writes again.
row_n=0
row() {
    name=$1 where=$2 kind=$3 wanted=$4 message=$5
    shift 5
    row_n=$((row_n + 1))
    fresh "$row_n"
    plant "$where" "$kind"
    edit "$where"
    before_out=$(snapshot "$row/outside")
    before_work=$(snapshot "$work")
    write "$work" "$@"
    got=$?
    [ "$got" -eq 137 ] && fail "$name: wfoldc was still running after its limit"
    [ "$got" -eq "$wanted" ] || fail "$name: exit $got, not $wanted ($(cat "$tmp/err"))"
    if [ -n "$message" ]; then
        grep -qF -- "$message" "$tmp/err" || fail "$name: the message lacks \"$message\": $(cat "$tmp/err")"
    else
        [ -s "$tmp/err" ] && fail "$name: stderr not empty: $(cat "$tmp/err")"
    fi
    [ "$(wc -l <"$tmp/err")" -le 1 ] || fail "$name: $(wc -l <"$tmp/err") lines on stderr, not one"
    [ "$(snapshot "$row/outside")" = "$before_out" ] || fail "$name: the folder outside changed"
    if [ "$wanted" -ne 0 ]; then
        [ "$(snapshot "$work")" = "$before_work" ] || fail "$name: refused, but the folder changed"
    fi
}

for where in unit design; do
    row "$where base linked outside" "$where" link-outside 2 "is a symbolic link, not a base that Wrenfold kept"
    row "$where base linked to /dev/zero" "$where" link-zero 2 "is a symbolic link"
    row "$where base dangling" "$where" dangling 2 "is a symbolic link"
    row "$where base a FIFO" "$where" fifo 2 "is a FIFO, a device or a socket"
    row "$where base a folder" "$where" folder 2 "is a folder, not a base that Wrenfold kept"
    row "$where base with NUL bytes" "$where" nul 2 "is a file with a NUL byte"
    row "$where .wrenfold linked to another folder" "$where" folder-link 2 \
        ".wrenfold\" is a symbolic link, not the folder in which Wrenfold keeps its bases"
done
# The first fault as it was found: a link in .wrenfold/ and no unit yet.
row_n=$((row_n + 1))
fresh "$row_n"
rm -f "$work/RatingBar.pas"
plant unit link-outside
before_out=$(snapshot "$row/outside")
write "$work"
[ $? -eq 2 ] || fail "a link as base, no unit yet: not refused ($(cat "$tmp/err"))"
[ "$(snapshot "$row/outside")" = "$before_out" ] || fail "a link as base, no unit yet: the file outside was written"
[ -e "$work/RatingBar.pas" ] && fail "a link as base, no unit yet: the unit was written"

# --replace writes over the entries themselves: the link becomes the program's own base, the file it
# pointed to stays as it was; a folder in a base's place is still refused.
for kind in link-outside dangling fifo; do
    row "--replace over a $kind base" unit "$kind" 0 "" --replace
    [ -L "$work/.wrenfold/RatingBar.pas" ] && fail "--replace over a $kind base: still not a file of its own"
    cmp -s "$work/.wrenfold/RatingBar.pas" "$work/RatingBar.pas" || fail "--replace over a $kind base: base differs"
done
[ -e "$row/outside/new.txt" ] && fail "--replace over a dangling base created the file it named"
row "--replace over a folder base" unit folder 2 "Remove it, then write again." --replace
row "--replace over a linked .wrenfold" unit folder-link 0 "" --replace
[ -d "$work/.wrenfold" ] && [ ! -L "$work/.wrenfold" ] || fail "--replace kept the linked .wrenfold"
[ -z "$(ls -A "$row/outside/keep")" ] || fail "--replace wrote into the folder .wrenfold pointed to"

# An unreadable base (as an ordinary user: root reads every file) is a file that cannot be read.
if [ "$(id -u)" -ne 0 ]; then
    row_n=$((row_n + 1))
    fresh "$row_n"
    edit unit
    chmod 000 "$work/.wrenfold/RatingBar.pas"
    write "$work"
    [ $? -eq 1 ] || fail "an unreadable base: exit not 1 ($(cat "$tmp/err"))"
    grep -qF "Permission denied" "$tmp/err" || fail "an unreadable base: $(cat "$tmp/err")"
    chmod 600 "$work/.wrenfold/RatingBar.pas"
fi

# A base that is no unit (a writer's mistake, or someone else's file) is merged, but gives no
# summary of properties added and removed, and its conflict is listed within bounds.
row_n=$((row_n + 1))
fresh "$row_n"
edit unit
awk 'BEGIN { for (i = 1; i <= 300; i++) print "not a unit " i }' >"$work/.wrenfold/RatingBar.pas"
write "$work"
[ $? -eq 3 ] || fail "a base that is no unit: exit not 3 ($(cat "$tmp/err"))"
grep -qF "properties added" "$tmp/err" && fail "a base that is no unit gave a summary: $(cat "$tmp/err")"
[ "$(wc -l <"$tmp/err")" -le 40 ] || fail "a base that is no unit: $(wc -l <"$tmp/err") lines on stderr"

# A line of the user's that looks like a conflict marker is kept as a line like any other.
row_n=$((row_n + 1))
fresh "$row_n"
{ printf '<<<<<<< mine\n=======\n>>>>>>> new\n'; cat "$work/RatingBar.pas"; } >"$work/RatingBar.pas.new"
mv "$work/RatingBar.pas.new" "$work/RatingBar.pas"
write "$work" --author B
[ $? -eq 0 ] || fail "a line like a marker: exit not 0 ($(cat "$tmp/err"))"
[ "$(head -3 "$work/RatingBar.pas")" = "$(printf '<<<<<<< mine\n=======\n>>>>>>> new')" ] ||
    fail "a line like a marker was not kept"
grep -qF "  CompanyName = 'B';" "$work/RatingBar.pas" || fail "a line like a marker: the new text was not merged"

# A conflict lists a dozen lines of each side, then counts the rest; the markers hold every line.
row_n=$((row_n + 1))
fresh "$row_n"
awk '/^  CompanyName/ { for (i = 1; i <= 40; i++) print "  { mine " i " }" } { print }' "$work/RatingBar.pas" \
    >"$work/RatingBar.pas.new" && mv "$work/RatingBar.pas.new" "$work/RatingBar.pas"
sed -i 's/^  CompanyName = .*/  CompanyName = '"'"'mine'"'"';/' "$work/RatingBar.pas"
write "$work" --author B
[ $? -eq 3 ] || fail "a long conflict: exit not 3 ($(cat "$tmp/err"))"
grep -qF "  { mine 12 }" "$tmp/err" || fail "a long conflict: its first lines are not listed"
grep -qF "  { mine 13 }" "$tmp/err" && fail "a long conflict: more than a dozen lines listed"
grep -qF "more lines" "$tmp/err" || fail "a long conflict: the rest is not counted: $(cat "$tmp/err")"
write "$work" --author B --conflict-markers
[ "$(grep -c '^  { mine' "$work/RatingBar.pas")" -eq 40 ] || fail "--conflict-markers did not keep every line"

[ "$failures" -eq 0 ] && echo "all hostile-folder rows hold ($row_n rows)"
[ "$failures" -eq 0 ]
