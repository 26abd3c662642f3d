#!/bin/sh
# Checks the wfold program as a whole: its answers to --help and --version and its exit codes, and,
# on a virtual X display, that a component file named on the command line is opened by the real
# window (its caption names the file) or refused with a message box.
# sh test_wfold.sh WFOLD VERSION
set -u
wfold=$1
version=$2
case $wfold in /*) ;; *) wfold=$(pwd)/$wfold ;; esac
tmp=$(mktemp -d "${TMPDIR:-/tmp}"/wfold-test.XXXXXX) || exit 1
xvfb=""
cleanup() {
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
export XDG_CONFIG_HOME="$tmp/config"  # never the real user's settings
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# expect_status WANTED ARGS...: runs wfold without a display, output in $tmp/out and $tmp/err
expect_status() {
    wanted=$1
    shift
    env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$wfold" "$@" >"$tmp/out" 2>"$tmp/err"
    got=$?
    [ "$got" -eq "$wanted" ] || fail "wfold $*: exit $got, not $wanted ($(cat "$tmp/err"))"
}

# --- answers without a display, on standard output
expect_status 0 --version
[ "$(cat "$tmp/out")" = "wfold $version" ] || fail "--version: $(cat "$tmp/out")"
[ -s "$tmp/err" ] && fail "--version wrote to stderr"
for help in --help -h; do
    expect_status 0 "$help"
    head -n 1 "$tmp/out" | grep -qxF "usage: wfold [FILE.cpt]" || fail "$help: $(head -n 1 "$tmp/out")"
    grep -qF -- "--version" "$tmp/out" || fail "$help does not name --version"
done
# --- anything else is wrong usage: exit 2, the reason and the usage on standard error
for args in "--author x" "-x" "-platform offscreen" "a.cpt b.cpt"; do
    # shellcheck disable=SC2086
    expect_status 2 $args
    [ -s "$tmp/out" ] && fail "wfold $args wrote to stdout"
    grep -qF "usage: wfold [FILE.cpt]" "$tmp/err" || fail "wfold $args: no usage on stderr"
done

# --- the real window on a virtual display
. "$(dirname "$0")/../x11/xvfb.sh"
start_xvfb "$tmp" || { fail "no X server answered"; exit "$failures"; }
export QT_QPA_PLATFORM=xcb

# run_window FILE CAPTION [BOX]: starts wfold FILE, waits for a main window captioned CAPTION and
# a message box captioned BOX; without BOX, it proves that the window takes input (F1 on it opens
# the help window, which no modal box would let through) and only then that no box is shown. Then
# it ends wfold.
run_window() {
    (cd "$tmp" && exec "$wfold" "$1") >"$tmp/run.log" 2>&1 &
    pid=$!
    win=$(timeout 20 xdotool search --all --sync --onlyvisible --pid "$pid" --name "^$2\$" | head -n 1)
    [ -n "$win" ] || fail "wfold $1: no window captioned \"$2\""
    if [ $# -ge 3 ]; then
        timeout 20 xdotool search --all --sync --onlyvisible --pid "$pid" --name "^$3\$" >/dev/null ||
            fail "wfold $1: no message box \"$3\""
    elif [ -n "$win" ]; then
        xdotool windowfocus --sync "$win" key F1
        timeout 20 xdotool search --all --sync --onlyvisible --pid "$pid" --name "^Wrenfold Help" >/dev/null ||
            fail "wfold $1: F1 opened no help window (is a modal box in the way?)"
        for w in $(xdotool search --all --onlyvisible --pid "$pid" --name "^Wrenfold 0.99 Beta\$"); do
            fail "wfold $1: an unexpected message box ($w)"
        done
    fi
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
}
printf '[Wrenfold 1.0]\r\nTBox\r\nTComponent\r\nSamples\r\n\r\n[NewTypes]\r\n\r\n[Properties]\r\nSize,Integer,10,,,,F,F,F\r\n\r\n[End]\r\n' \
    >"$tmp/Box.cpt"
printf 'not a component file\r\n' >"$tmp/notes.cpt"
run_window Box.cpt "Wfold - $tmp/Box.cpt"
run_window notes.cpt "Wrenfold 1.0" "Wrenfold 0.99 Beta"  # refused: the window stays as it was
run_window missing.cpt "Wrenfold 1.0" "Wrenfold 0.99 Beta"

[ "$failures" -eq 0 ] && echo "wfold: all checks passed"
exit "$failures"
