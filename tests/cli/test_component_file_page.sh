#!/bin/sh
# The examples of docs/component-file.md do what the page says:
#   sh test_component_file_page.sh WFOLDC SOURCE_DIR
#
# Every ```cpt block of the page is a whole component file. It is written into a folder of its own
# as component.cpt, beside a copy of examples/icons/ as icons/, once with LF line ends as the page
# shows it and once with CR LF, and both copies must give what the page says:
# - each ```pascal block after it is a piece of the unit that `wfoldc component.cpt` writes to
#   standard output, line for line and in one run (blanks at the ends of lines aside, which a page
#   does not keep, and the unit's CR taken away);
# - a ```console block after it is a session run in that folder, with wfoldc on the PATH: each
#   "$ COMMAND" line is run by sh, and the lines after it are what it prints (standard output and
#   error together). "$ echo $?" shows the exit status of the command before it; a command whose
#   status the session does not show must exit with 0;
# - without a console block, `wfoldc component.cpt` must exit with 0 and print nothing on standard
#   error.
set -u
wfoldc=$1
src=$2
page="$src/docs/component-file.md"
case $wfoldc in /*) ;; *) wfoldc=$(pwd)/$wfoldc ;; esac
# fixed dates, so that the LF and the CR LF copy write the same unit
export TZ=UTC LC_ALL=C SOURCE_DATE_EPOCH=983802600

tmp=$(mktemp -d "${TMPDIR:-/tmp}"/cpt-page-test.XXXXXX) || exit 1
trap 'rm -rf "$tmp"' EXIT
# texts not given as options come from the editor's settings store: never the real user's
export XDG_CONFIG_HOME="$tmp/config"
mkdir "$tmp/bin" "$tmp/blocks"
ln -s "$wfoldc" "$tmp/bin/wfoldc"
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# The blocks, by the number of their cpt block: N.line (where it starts on the page), N.cpt,
# N.pascal.K and N.console. A pascal or console block before the first cpt block belongs to none.
awk -v out="$tmp/blocks" '
    /^```/ && fence { fence = 0; if (file != "") close(file); file = ""; next }
    /^```/ {
        fence = 1
        info = substr($0, 4)
        sub(/^[ \t]+/, "", info)
        sub(/[ \t].*$/, "", info)
        file = ""
        if (info == "cpt") {
            n++
            pieces = 0
            print NR > (out "/" n ".line")
            close(out "/" n ".line")
            file = out "/" n ".cpt"
            printf "" > file
            close(file)
        } else if (info == "pascal" || info == "console") {
            if (n == 0) { print "line " NR ": a " info " block before the first cpt block" > "/dev/stderr"; exit 1 }
            file = info == "pascal" ? out "/" n ".pascal." ++pieces : out "/" n ".console"
            printf "" >> file
        }
        next
    }
    fence && file != "" { print >> file }
' "$page" || fail "the blocks of $page could not be read"

# contains WHOLE PIECE: the lines of PIECE stand one after the other somewhere in WHOLE, blanks at
# their ends aside
contains() {
    awk '{ sub(/[ \t]+$/, "") }
         NR == FNR { piece[++n] = $0; next }
         { line[++m] = $0 }
         END {
             if (n == 0) exit 1
             for (s = 1; s + n - 1 <= m; s++) {
                 for (k = 1; k <= n && line[s + k - 1] == piece[k]; k++) {}
                 if (k > n) exit 0
             }
             exit 1
         }' "$2" "$1"
}

# replay FOLDER SESSION TRANSCRIPT WHERE: runs the session's commands in FOLDER and writes what they
# print, each after its "$ COMMAND" line, as the page would show it; fails on a status not shown.
replay() {
    : >"$3"
    status=0
    shown=1
    last=
    while IFS= read -r line; do
        case $line in
            '$ echo $?')
                printf '%s\n%s\n' "$line" "$status" >>"$3"
                shown=1
                ;;
            '$ '*)
                [ "$shown" -eq 1 ] || fail "$4: \"$last\" exits with $status and the page does not show it"
                last=${line#'$ '}
                printf '%s\n' "$line" >>"$3"
                (cd "$1" && PATH="$tmp/bin:$PATH" sh -c "$last") >"$tmp/said" 2>&1
                status=$?
                shown=$((status == 0))
                tr -d '\r' <"$tmp/said" >>"$3"
                ;;
        esac
    done <"$2"
    [ "$shown" -eq 1 ] || fail "$4: \"$last\" exits with $status and the page does not show it"
}

blocks=0
for cpt in "$tmp"/blocks/*.cpt; do
    [ -e "$cpt" ] || break
    n=$(basename "$cpt" .cpt)
    where="$page:$(cat "$tmp/blocks/$n.line")"
    blocks=$((blocks + 1))
    for ends in lf crlf; do
        dir="$tmp/run/$n-$ends"
        mkdir -p "$dir"
        cp -R "$src/examples/icons" "$dir/icons"
        if [ "$ends" = lf ]; then
            cp "$cpt" "$dir/component.cpt"
        else
            awk '{ printf "%s\r\n", $0 }' "$cpt" >"$dir/component.cpt"
        fi
        if [ -e "$tmp/blocks/$n.console" ]; then
            replay "$dir" "$tmp/blocks/$n.console" "$tmp/run/$n-$ends.transcript" "$where ($ends line ends)"
            diff -u "$tmp/blocks/$n.console" "$tmp/run/$n-$ends.transcript" >&2 ||
                fail "$where ($ends line ends): the session prints other lines than the page shows"
        fi
        # The unit on standard output, for the pieces the page shows and as the check that it loads.
        set -- "$tmp/blocks/$n".pascal.*
        if [ ! -e "$tmp/blocks/$n.console" ] || [ -e "$1" ]; then
            (cd "$dir" && "$wfoldc" component.cpt) >"$tmp/run/$n-$ends.unit" 2>"$tmp/run/$n-$ends.err"
            status=$?
            [ "$status" -eq 0 ] || fail "$where ($ends line ends): wfoldc exits with $status: $(cat "$tmp/run/$n-$ends.err")"
            [ -e "$tmp/blocks/$n.console" ] || [ ! -s "$tmp/run/$n-$ends.err" ] ||
                fail "$where ($ends line ends): wfoldc says what the page does not: $(cat "$tmp/run/$n-$ends.err")"
            tr -d '\r' <"$tmp/run/$n-$ends.unit" >"$tmp/run/$n-$ends.text"
            for piece in "$@"; do
                [ -e "$piece" ] || continue
                contains "$tmp/run/$n-$ends.text" "$piece" ||
                    fail "$where ($ends line ends): the unit lacks the lines of its piece $(basename "$piece"):
$(cat "$piece")"
            done
        fi
    done
    # LF alone reads as CR LF does
    if [ -e "$tmp/run/$n-lf.unit" ]; then
        cmp -s "$tmp/run/$n-lf.unit" "$tmp/run/$n-crlf.unit" ||
            fail "$where: the LF and the CR LF copy give different units"
    fi
done
[ "$blocks" -gt 0 ] || fail "$page has no cpt block"
[ "$failures" -eq 0 ] && echo "$page: $blocks examples do what the page says"
exit "$failures"
