#!/bin/sh
# The manual page and --help name the same options: sh check_man_options.sh PAGE.1 PROGRAM
set -u
export LC_ALL=C MANWIDTH=1000
# Every "-x" or "--long-name" that does not continue a word (e-mail, design-time).
options() {
    grep -oE '(^|[^A-Za-z0-9_-])--?[A-Za-z][A-Za-z-]*' | sed -E 's/^[^-]*//' | sort -u
}
page=$(man -l "$1" 2>/dev/null | options)
help=$("$2" --help | options)
if [ -z "$page" ] || [ -z "$help" ]; then
    echo "FAIL: no options found in the page or in --help" >&2
    exit 1
fi
status=0
for option in $page; do
    printf '%s\n' "$help" | grep -qxF -- "$option" || { echo "FAIL: only the manual page names $option" >&2; status=1; }
done
for option in $help; do
    printf '%s\n' "$page" | grep -qxF -- "$option" || { echo "FAIL: only --help names $option" >&2; status=1; }
done
[ "$status" -eq 0 ] && echo "options in both:" $page
exit "$status"
