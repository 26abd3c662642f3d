#!/bin/sh
# The manual pages render without a warning from man or groff, and carry the sections a reader
# looks for: sh check_man.sh PAGE.1...
set -u
export LC_ALL=C.UTF-8 MANWIDTH=80
failures=0
for page in "$@"; do
    for args in "" "-E UTF-8 -Tutf8 -Z"; do
        # shellcheck disable=SC2086
        warnings=$(man --warnings $args -l "$page" 2>&1 >/dev/null)
        if [ -n "$warnings" ]; then
            echo "FAIL: $page ($args): $warnings" >&2
            failures=$((failures + 1))
        fi
    done
    text=$(man -l "$page" 2>/dev/null)
    for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" ENVIRONMENT FILES EXAMPLES "SEE ALSO" \
        SOURCE_DATE_EPOCH "Tarnwick/Wfold 1.0.conf" component-file.md --help --version; do
        printf '%s\n' "$text" | grep -qF -- "$section" || {
            echo "FAIL: $page lacks \"$section\"" >&2
            failures=$((failures + 1))
        }
    done
done
[ "$failures" -eq 0 ] && echo "man pages: $# checked"
exit "$failures"
