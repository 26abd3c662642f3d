#!/bin/sh
# wfoldc --try as a whole command, with the installed Free Pascal, LCL and GTK 2 widget set, under a
# virtual X server:
#   sh test_try.sh WFOLDC SOURCE_DIR WORK_DIR
# The rating bar's try application is built into the cache (XDG_CACHE_HOME, in WORK_DIR), runs,
# and the component's area of the screen is not plain background (its design-time frame and name);
# the non-visual NoteBox's application lists its published values as read back from a stream;
# a unit that does not compile gives its errors; a Delphi target is refused; without Free Pascal on
# the PATH it names the packages and exits with 4.
set -u
wfoldc=$1
src=$2
work=$3
case $wfoldc in /*) ;; *) wfoldc=$(pwd)/$wfoldc ;; esac
export LC_ALL=C
rm -rf "$work"
mkdir -p "$work" || exit 1
export XDG_CACHE_HOME="$work/cache" XDG_CONFIG_HOME="$work/config" TMPDIR="$work"
. "$src/tests/x11/xvfb.sh"
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
app=""
xvfb=""
cleanup() {
    [ -n "$app" ] && kill "$app" 2>/dev/null
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
}
trap cleanup EXIT

# --- building: the path printed is the program in the cache
program=$("$wfoldc" --try "$src/examples/ratingbar.cpt" 2>"$work/err")
got=$?
[ "$got" -eq 0 ] || fail "--try ratingbar: exit $got: $(cat "$work/err")"
[ "$program" = "$XDG_CACHE_HOME/wrenfold/try/RatingBar/wfoldtry" ] || fail "--try printed \"$program\""
[ -x "$program" ] || fail "$program is not a program"
values=$("$wfoldc" --try --target lazarus "$src/examples/notebox.cpt" 2>"$work/err")
[ $? -eq 0 ] && [ -x "$values" ] || fail "--try notebox: $values $(cat "$work/err")"

# --- refused: a Delphi target; without Free Pascal: the packages, exit 4
"$wfoldc" --try --target delphi "$src/examples/ratingbar.cpt" >/dev/null 2>"$work/err"
got=$?
[ "$got" -eq 2 ] && grep -qF -- "--try builds for Lazarus only" "$work/err" || fail "--try --target delphi: exit $got: $(cat "$work/err")"
PATH=/nonexistent "$wfoldc" --try "$src/examples/ratingbar.cpt" >"$work/out" 2>"$work/err"
got=$?
[ "$got" -eq 4 ] && grep -qF "fp-compiler, lcl-units-2.2, lcl-gtk2-2.2 (or lcl-qt5-2.2)" "$work/err" && [ ! -s "$work/out" ] ||
    fail "--try without fpc: exit $got: $(cat "$work/out" "$work/err")"

# --- a unit that does not compile: its errors, mapped to the description, and exit 1
printf '[Wrenfold 1.0]\r\nTStarGauge\r\nTComponent\r\nSamples\r\n\r\n[NewTypes]\r\nTStars,4,1..MaxStars\r\n\r\n[Properties]\r\nStars,TStars,1,,,,F,F,F\r\n\r\n[End]\r\n' >"$work/stargauge.cpt"
"$wfoldc" --try "$work/stargauge.cpt" >"$work/out" 2>"$work/err"
got=$?
[ "$got" -eq 1 ] && [ ! -s "$work/out" ] && grep -qF "from the type TStars (its definition names MaxStars)" "$work/err" ||
    fail "--try of a unit that does not compile: exit $got: $(cat "$work/out" "$work/err")"

# --- running: the window, and what shows inside it
start_xvfb "$work" || { echo "FAIL: no X server" >&2; exit 1; }
stop() {
    kill "$app" 2>/dev/null
    wait "$app" 2>/dev/null
    app=""
}
# shows PROGRAM TITLE: starts it, waits for its window (its geometry in X Y WIDTH HEIGHT)
# (a program that ends without one is started again, up to three times: the server resets when its
# last client leaves and refuses a client meanwhile)
shows() {
    window=""
    round=1
    while [ -z "$window" ] && [ $round -le 3 ]; do
        "$1" >"$work/app.out" 2>"$work/app.err" &
        app=$!
        tries=0
        while [ -z "$window" ] && [ $tries -lt 300 ] && kill -0 "$app" 2>/dev/null; do
            window=$(xdotool search --onlyvisible --name "$2" 2>/dev/null | head -n 1)
            [ -n "$window" ] || sleep 0.1
            tries=$((tries + 1))
        done
        [ -n "$window" ] || { stop; sleep 0.5; }
        round=$((round + 1))
    done
    [ -n "$window" ] || { fail "$1 shows no window \"$2\": $(cat "$work/app.err")"; return 1; }
    eval "$(xdotool getwindowgeometry --shell "$window")"
}
# colours CROP: the number of distinct colours in the screen's CROP (WxH+X+Y), once the window has
# painted (up to 300 looks: a window that never paints keeps 1)
colours() {
    n=1
    tries=0
    while [ "$n" -le 1 ] && [ $tries -lt 300 ]; do
        import -window root "$work/shot.png" 2>/dev/null && n=$(convert "$work/shot.png" -crop "$1" +repage -format %k info:)
        [ "$n" -gt 1 ] || sleep 0.1
        tries=$((tries + 1))
    done
    echo "$n"
}

if shows "$program" "TRatingBar"; then
    # the form is the component's size and 8 pixels around it; the component sits at 8,8
    w=$((WIDTH - 16)) h=$((HEIGHT - 16))
    [ "$w" -gt 0 ] && [ "$h" -gt 0 ] || fail "the form is $WIDTH x $HEIGHT"
    n=$(colours "${w}x${h}+$((X + 8))+$((Y + 8))")
    [ "$n" -gt 1 ] || fail "the rating bar's area is plain background ($n colour)"
    # the margin beside it is the form's plain background: the crop tells the two apart
    margin=$(convert "$work/shot.png" -crop "4x${h}+$((X + 2))+$((Y + 8))" +repage -format %k info:)
    [ "$margin" -eq 1 ] || fail "the form's margin has $margin colours"
    mkdir -p "$work/shots"
    convert "$work/shot.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$work/shots/try_ratingbar.png"
    stop
fi

if shows "$values" "TNoteBox"; then
    n=$(colours "${WIDTH}x${HEIGHT}+${X}+${Y}")
    [ "$n" -gt 1 ] || fail "the NoteBox form is plain background"
    grep -qxF "TNoteBox, read back from a stream:" "$work/app.out" || fail "no list of values: $(cat "$work/app.out")"
    grep -qx "Buddy = nil" "$work/app.out" || fail "the list lacks Buddy = nil: $(cat "$work/app.out")"
    convert "$work/shot.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$work/shots/try_notebox.png"
    stop
fi

[ "$failures" -eq 0 ] || exit 1
echo "wfoldc --try: all passed"
