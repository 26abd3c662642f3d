#!/bin/sh
# The manual page and the program agree: --help and the page name the same options, the usage
# line that --help and a usage error print is the page's synopsis, and the page's exit statuses are
# the ones --help lists (its one table).
#   sh check_man_options.sh PAGE.1 PROGRAM
set -u
export LC_ALL=C MANWIDTH=1000
status=0
# Every "-x" or "--long-name" that does not continue a word (e-mail, design-time).
options() {
    grep -oE '(^|[^A-Za-z0-9_-])--?[A-Za-z][A-Za-z-]*' | sed -E 's/^[^-]*//' | sort -u
}
# A text as one line, runs of blanks and line ends as one space.
flatten() {
    tr -s ' \n' '  ' | sed -E 's/^ +//; s/ +$//'
}
page=$(man -l "$1" 2>/dev/null | options)
help=$("$2" --help | options)
if [ -z "$page" ] || [ -z "$help" ]; then
    echo "FAIL: no options found in the page or in --help" >&2
    exit 1
fi
for option in $page; do
    printf '%s\n' "$help" | grep -qxF -- "$option" || { echo "FAIL: only the manual page names $option" >&2; status=1; }
done
for option in $help; do
    printf '%s\n' "$page" | grep -qxF -- "$option" || { echo "FAIL: only --help names $option" >&2; status=1; }
done

# The usage line: --help's first paragraph, the lines after the reason of a usage error, and the
# first form of the page's synopsis.
usage=$("$2" --help | sed '/^$/,$d' | flatten)
refused=$("$2" 2>&1 >/dev/null | sed 1d | flatten)
synopsis=$(man -l "$1" 2>/dev/null | sed -n '/^SYNOPSIS/,/^[A-Z]/p' | sed '1d;$d' | head -n 1 | flatten)
case "$usage" in
    "usage: wfoldc "*) ;;
    *) echo "FAIL: --help does not start with the usage line: $usage" >&2; status=1 ;;
esac
[ "$refused" = "$usage" ] || { echo "FAIL: a usage error prints \"$refused\", --help \"$usage\"" >&2; status=1; }
[ "usage: $synopsis" = "$usage" ] ||
    { echo "FAIL: the page's synopsis is \"$synopsis\", the usage line \"$usage\"" >&2; status=1; }
# The exit statuses: --help's lines after "Exit status:", and the page's section up to its last
# paragraph.
help_exit=$("$2" --help | sed -n '/^Exit status:$/,$p' | sed 1d | flatten)
page_exit=$(man -l "$1" 2>/dev/null | sed -n '/^EXIT STATUS/,/^[A-Z]/p' | sed '1d;$d' | sed '/The reason is/,$d' | flatten)
[ -n "$help_exit" ] && [ "$help_exit" = "$page_exit" ] ||
    { echo "FAIL: the page's exit statuses are \"$page_exit\", --help's \"$help_exit\"" >&2; status=1; }
[ "$status" -eq 0 ] && echo "options in both:" $page && echo "usage and synopsis: $synopsis"
exit "$status"
